// The diary's data: the appointment key, time slots, duration texts, and the store that finds,
// writes, lists and deletes appointments (DIARY.XDB) and day notes (NOTES.XDB) through the
// engine. Fields are addressed by position:
//   appointments: 1 key (N, signed 32-bit), 2 day (D), 3 start "hh:mm" (C), 4 duration (C),
//                 5 not used, 6 text (C, line breaks kept as CR LF);
//   notes:        1 day (D), 2 text (C).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/dates.h"

class XDataBase;

// The appointment key: minute in bits 0-7, hour 8-15, day 16-20, month 21-24 and (year - 1900)
// modulo 128 in bits 25-31. Keys of 1971-2027 have the top bit set and are negative as signed
// numbers (the way field 1 stores and orders them); the years 2028-2091 wrap to 0-63, positive,
// so every later key still orders after every earlier one. 0 for a date or time outside the
// range (years 1971 to 2091).
uint32_t MakeAppointmentKey(int year, int month, int day, int hour, int minute);
int KeyYear(uint32_t key);
int KeyMonth(uint32_t key);
int KeyDay(uint32_t key);
int KeyHour(uint32_t key);
int KeyMinute(uint32_t key);
// The key as field 1 holds it.
inline int32_t StoredKey(uint32_t key) { return static_cast<int32_t>(key); }

// The slot of a time: (hour * 60 + minute, limited to 0..1440) / interval.
int SlotOf(int hour, int minute, int interval);
// The duration of a new appointment: "00:%02d" with the interval, "01:00" for 60.
std::string DefaultDuration(int interval);
// The duration as the dialog writes it, "%2d:%02d"; under 10 minutes becomes 10.
std::string DurationText(int hours, int minutes);
// Hours from the start (0..12), minutes from the fourth character (0..59).
void ReadDuration(const char* text, int* hours, int* minutes);
// The grid cell of an appointment: " %d:%02d [ %s ]  %s" (tabs and line breaks as blanks).
std::string AppointmentCell(uint32_t key, const char* duration, const char* text);
// The information box text of an appointment, on the 12-hour clock of the frame (0 is 12 am,
// 12 is 12 pm).
std::string AppointmentInfo(uint32_t key, const char* duration, const char* text);
// The time label of a row in the day grid (running hour and minute).
std::string SlotLabel(int hour, int minute);

class DiaryStore {
  public:
    DiaryStore(XDataBase* appointments, XDataBase* notes) : appointments_(appointments), notes_(notes) {}
    // Both databases open as indexed dBase tables with the fields the diary expects.
    bool Ready() const;

    struct Appointment {
        uint32_t key = 0;
        std::string duration, text;
    };
    // Finds the live (not deleted) appointment of a key and makes it the current record.
    bool FindAppointment(uint32_t key, Appointment* out);
    // Stores the appointment of a key: updates the one found, else appends. 0 done, else the
    // engine's answer (its message already shown).
    int16_t StoreAppointment(uint32_t key, PackedDate day, const std::string& duration, const std::string& text);
    // Empties and marks deleted the live appointment of a key; -1 when there is none.
    int16_t DeleteAppointment(uint32_t key);
    // The live appointments of a day in key order.
    std::vector<Appointment> ListDay(PackedDate day);

    bool FindNotes(PackedDate day, std::string* text);
    int16_t StoreNotes(PackedDate day, const std::string& text);
    int16_t DeleteNotes(PackedDate day);

    XDataBase* Appointments() const { return appointments_; }
    XDataBase* Notes() const { return notes_; }

  private:
    XDataBase* appointments_;
    XDataBase* notes_;
};
