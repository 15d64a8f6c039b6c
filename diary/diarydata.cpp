// The diary's data: keys, slots, durations and the store over the two databases.
#include "diary/diarydata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/fieldtypes.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

// ---------------------------------------------------------------------------------------------
// Keys, slots and durations.

uint32_t MakeAppointmentKey(int year, int month, int day, int hour, int minute) {
    // A year outside the range is refused, never moved to another date.
    if (year < kFirstDateYear || year > kLastDateYear) return 0;
    // The date is read back in parts, and a zero in any of them refuses the key.
    PackedDate d = MakeDate(year, month, day);
    int y = DateYear(d), m = DateMonth(d), dd = DateDay(d);
    if (!d || !y || !m || !dd || hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
    // Year takes the top 7 bits, month 4, day 5, hour and minute 8 each: 5 March 2024, 14:30 packs
    // 124, 3, 5, 14 and 30. Month and day are at least 1, so a valid key is never 0 and 0 can mean
    // failure. Taken as signed 32-bit numbers, keys of 1971 to 2027 are negative and those from
    // 2028 are not, so signed order stays chronological across the wrap.
    return (static_cast<uint32_t>((y - 1900) % 128) << 25) | (static_cast<uint32_t>(m) << 21) |
           (static_cast<uint32_t>(dd) << 16) | (static_cast<uint32_t>(hour) << 8) | static_cast<uint32_t>(minute);
}

int KeyYear(uint32_t key) {
    // 124 gives 2024, while 2 gives 2030. The split at 64 must agree with the modulo 128 in
    // MakeAppointmentKey.
    int bits = static_cast<int>(key >> 25);
    // 71..127 are 1971..2027; 0..63 the years 2028..2091 that wrapped.
    return bits >= 64 ? 1900 + bits : 2028 + bits;
}
int KeyMonth(uint32_t key) { return static_cast<int>((key >> 21) & 0xF); }
int KeyDay(uint32_t key) { return static_cast<int>((key >> 16) & 0x1F); }
int KeyHour(uint32_t key) { return static_cast<int>((key >> 8) & 0xFF); }
int KeyMinute(uint32_t key) { return static_cast<int>(key & 0xFF); }

int SlotOf(int hour, int minute, int interval) {
    if (interval <= 0) interval = 30;
    // With a 30-minute interval 14:45 is minute 885 and falls in slot 29. The upper limit of 1440
    // gives 48, one past the day's last slot, 47.
    int t = std::clamp(hour * 60 + minute, 0, 1440);
    return t / interval;
}

std::string DefaultDuration(int interval) {
    if (interval >= 60) return "01:00";
    char text[16];
    // Only intervals below 60 get here; a negative one becomes "00:00".
    std::snprintf(text, sizeof text, "00:%02d", std::clamp(interval, 0, 59));
    return text;
}

std::string DurationText(int hours, int minutes) {
    hours = std::clamp(hours, 0, 12);
    minutes = std::clamp(minutes, 0, 59);
    // The shortest duration is ten minutes, but this touches only durations under an hour: 0:05
    // becomes 0:10 and 1:05 stays.
    if (hours == 0 && minutes < 10) minutes = 10;
    char text[16];
    // Hours are padded to two places, so the minutes start at position 3, where ReadDuration looks
    // for them.
    std::snprintf(text, sizeof text, "%2d:%02d", hours, minutes);
    return text;
}

void ReadDuration(const char* text, int* hours, int* minutes) {
    int h = 0, m = 0;
    if (text) {
        h = std::atoi(text);
        // atoi stops at the colon for the hours, and the minutes are read from a fixed position,
        // so the hours must fill two places: " 1:30" gives 1 and 30. The length test keeps the
        // read inside the text; null or short text leaves the minutes 0.
        if (std::strlen(text) > 3) m = std::atoi(text + 3);
    }
    if (hours) *hours = std::clamp(h, 0, 12);
    if (minutes) *minutes = std::clamp(m, 0, 59);
}

namespace {

std::string OneLine(const char* text) {
    std::string s = text ? text : "";
    // Each character is replaced by itself, so a CR LF becomes two spaces and the length does not
    // change.
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

std::string AppointmentCell(uint32_t key, const char* duration, const char* text) {
    std::string d = duration ? std::string(duration).substr(0, 5) : "";
    // Drops the padding DurationText puts before a one-digit hour; a duration of spaces only
    // becomes empty.
    d.erase(0, d.find_first_not_of(' ') == std::string::npos ? d.size() : d.find_first_not_of(' '));
    char head[64];
    std::snprintf(head, sizeof head, " %d:%02d [ %s ]  ", KeyHour(key), KeyMinute(key), d.c_str());
    std::string cell = head + OneLine(text);
    if (cell.size() > 1023) cell.resize(1023);
    return cell;
}

std::string AppointmentInfo(uint32_t key, const char* duration, const char* text) {
    const int hour = KeyHour(key), minute = KeyMinute(key);
    // On the 12-hour clock 0 and 12 both show as 12, and 14 shows as 2. With a duration of "
    // 1:30", 14:30 reads "2:30 pm,  1 hour 30 minutes".
    const int clock = hour % 12 == 0 ? 12 : hour % 12;
    int h = 0, m = 0;
    ReadDuration(duration, &h, &m);
    char length[64];
    if (h == 0)
        std::snprintf(length, sizeof length, "%d minutes", m);
    else if (h == 1)
        std::snprintf(length, sizeof length, "%d hour %d minutes", h, m);
    else
        std::snprintf(length, sizeof length, "%d hours %d minutes", h, m);
    char head[128];
    std::snprintf(head, sizeof head, "%d:%02d %s,  %s\n\n", clock, minute, hour < 12 ? "am" : "pm", length);
    return head + std::string(text ? text : "");
}

std::string SlotLabel(int hour, int minute) {
    char text[32];
    // Slots inside an hour show only their minutes, such as ": 30 "; the hour and its prefix
    // appear on the full hour.
    if (minute != 0) {
        std::snprintf(text, sizeof text, ": %02d ", minute);
        return text;
    }
    const char* prefix = hour == 0 || hour == 6 ? "AM" : hour == 12 ? "Noon" : hour == 18 ? "PM" : "";
    int number = hour == 0 || hour == 12 ? 12 : hour > 12 ? hour - 12 : hour;
    std::snprintf(text, sizeof text, "%s  %2d : 00 ", prefix, number);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The store.

namespace {

// Points into the table's work record, so what is read or changed through it belongs to the record
// the table is currently on.
uint8_t* At(XDataBase* db, int field) { return db->WorkForEdit() + db->Field(field).offset; }

std::string TextOf(XDataBase* db, int field, size_t limit) {
    const FieldDef& f = db->Field(field);
    const char* p = reinterpret_cast<const char*>(At(db, field));
    // strnlen stops at the field's width, so a value that fills the field without an ending zero
    // is not read past its end.
    std::string s(p, strnlen(p, f.width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > limit) s.resize(limit);
    return s;
}

// Puts a text into a Character field, cut to its width (a CR LF counts as two characters).
void PutText(XDataBase* db, int field, const std::string& text) {
    const FieldDef& f = db->Field(field);
    uint8_t* p = At(db, field);
    std::memset(p, 0, f.width);
    // One byte stays zero as the terminator. At width 11 there is room for 10 characters, so a CR
    // LF at positions 9 and 10 would lose its LF; the CR is then dropped as well.
    size_t room = f.width > 0 ? static_cast<size_t>(f.width - 1) : 0;
    std::string t = text.substr(0, room);
    // A cut never leaves half a line break.
    if (!t.empty() && t.back() == '\r') t.pop_back();
    std::memcpy(p, t.data(), t.size());
}

int32_t KeyOfRecord(XDataBase* db) {
    double v = 0;
    // The key is kept in the table as a double. Copying the bytes avoids reading a double through
    // a pointer that may not be aligned.
    std::memcpy(&v, At(db, 0), sizeof v);
    return static_cast<int32_t>(v);
}

PackedDate DayOfRecord(XDataBase* db) {
    PackedDate d = 0;
    std::memcpy(&d, At(db, 0), sizeof d);
    return d;
}

bool IsText(const FieldDef& f) { return f.type == kCharacter; }

}  // namespace

bool DiaryStore::Ready() const {
    for (XDataBase* db : {appointments_, notes_})
        if (!db || !db->IsKind(kIsDbf) || !db->IsKind(kIsIndexed) || !db->IndexOf(0)) return false;
    const XDataBase& a = *appointments_;
    const XDataBase& n = *notes_;
    // These are the positions and types the methods below use by number. Field 4 of the
    // appointments is not used here, so its type is not tested.
    return a.FieldCount() >= 6 && a.Field(0).type == kDouble && a.Field(1).type == kDateLong && IsText(a.Field(2)) &&
           IsText(a.Field(3)) && IsText(a.Field(5)) && n.FieldCount() >= 2 && n.Field(0).type == kDateLong &&
           IsText(n.Field(1));
}

// On success the record found stays current, which StoreAppointment and DeleteAppointment need for
// their writes; they pass null for out because they want only that position.
bool DiaryStore::FindAppointment(uint32_t key, Appointment* out) {
    XDataBase* db = appointments_;
    if (!key) return false;
    db->UseIndex(1);
    double value = StoredKey(key);
    if (db->FindKey(0, &value) != 0) return false;
    // A deleted record of the key is passed over for a later one of the same key.
    for (int guard = 0; guard < 100000; ++guard) {
        // Equal keys stand next to each other in index order, so the first different key ends the
        // search.
        if (KeyOfRecord(db) != StoredKey(key)) return false;
        if (!db->IsDeleted()) {
            if (out) {
                out->key = key;
                out->duration = TextOf(db, 3, 31);
                out->text = TextOf(db, 5, 1023);
            }
            return true;
        }
        if (db->Navigate(kNavNext) != 0) return false;
    }
    return false;
}

int16_t DiaryStore::StoreAppointment(uint32_t key, PackedDate day, const std::string& duration,
                                     const std::string& text) {
    XDataBase* db = appointments_;
    if (!key) return -1;
    const bool found = FindAppointment(key, nullptr);
    // Key, day and start time are written only into a new record; an update changes just the
    // duration and the text.
    if (!found) {
        int16_t p = db->PrepareNewRecord();
        if (p != 0) return p;
        double k = StoredKey(key);
        std::memcpy(At(db, 0), &k, sizeof k);
        std::memcpy(At(db, 1), &day, sizeof day);
        char start[16];
        std::snprintf(start, sizeof start, "%02d:%02d", KeyHour(key), KeyMinute(key));
        PutText(db, 2, start);
    }
    PutText(db, 3, duration);
    PutText(db, 5, text);
    return db->WriteRecord(found ? kWriteUpdate : kWriteAppend);
}

int16_t DiaryStore::DeleteAppointment(uint32_t key) {
    XDataBase* db = appointments_;
    if (!FindAppointment(key, nullptr)) return -1;
    // The text is emptied and written before the record is marked deleted, and if that write fails
    // the mark is not set. Searches pass over deleted records, so storing the same key later
    // appends a new one.
    PutText(db, 5, "");
    int16_t r = db->WriteRecord(kWriteUpdate);
    if (r != 0) return r;
    return db->WriteRecord(kWriteDelete);
}

std::vector<DiaryStore::Appointment> DiaryStore::ListDay(PackedDate day) {
    std::vector<Appointment> list;
    XDataBase* db = appointments_;
    // The day runs from its 00:00 key to its 23:59 key, both included. A day that makes no valid
    // key gives an empty list.
    const uint32_t first = MakeAppointmentKey(DateYear(day), DateMonth(day), DateDay(day), 0, 0);
    const uint32_t last = MakeAppointmentKey(DateYear(day), DateMonth(day), DateDay(day), 23, 59);
    if (!first || !last) return list;
    // Keys appended since the last sort go to their places first.
    db->SortIndex(0, true);
    // Conditions left from an earlier query would narrow the day's range, so they are cleared
    // before the new ones are set.
    db->ClearQuery();
    FieldDef::Conditions& range = db->FieldConditions(0);
    range.queryOptions = kQueryGe1 | kQueryLe2;
    range.number1 = StoredKey(first);
    range.number2 = StoredKey(last);
    db->RunQuery();
    db->UseIndex(1, true);
    // The range is tested here too: a table of fewer than two records runs no query.
    for (int16_t r = db->Navigate(kNavFirst); r == 0; r = db->Navigate(kNavNext)) {
        const int32_t k = KeyOfRecord(db);
        if (k < StoredKey(first) || k > StoredKey(last)) continue;
        if (db->IsDeleted()) continue;
        list.push_back({static_cast<uint32_t>(k), TextOf(db, 3, 31), TextOf(db, 5, 1023)});
    }
    return list;
}

bool DiaryStore::FindNotes(PackedDate day, std::string* text) {
    XDataBase* db = notes_;
    if (!day) return false;
    db->UseIndex(1);
    // Dates appended since the last sort must be in their places before FindKey searches the
    // index.
    db->SortIndex(0, true);
    if (db->FindKey(0, &day) != 0) return false;
    for (int guard = 0; guard < 100000; ++guard) {
        if (DayOfRecord(db) != day) return false;
        if (!db->IsDeleted()) {
            if (text) *text = TextOf(db, 1, 1023);
            return true;
        }
        if (db->Navigate(kNavNext) != 0) return false;
    }
    return false;
}

int16_t DiaryStore::StoreNotes(PackedDate day, const std::string& text) {
    XDataBase* db = notes_;
    // A hit leaves the day's record current for the update; otherwise a new record is prepared and
    // given its date first.
    const bool found = FindNotes(day, nullptr);
    if (!found) {
        int16_t p = db->PrepareNewRecord();
        if (p != 0) return p;
        std::memcpy(At(db, 0), &day, sizeof day);
    }
    PutText(db, 1, text);
    return db->WriteRecord(found ? kWriteUpdate : kWriteAppend);
}

int16_t DiaryStore::DeleteNotes(PackedDate day) {
    XDataBase* db = notes_;
    if (!FindNotes(day, nullptr)) return -1;
    // Works as DeleteAppointment does: empty the text, write it, then set the mark. It returns -1
    // when the day has no notes.
    PutText(db, 1, "");
    int16_t r = db->WriteRecord(kWriteUpdate);
    if (r != 0) return r;
    return db->WriteRecord(kWriteDelete);
}
