// SETUP.INI: keys read wherever they stand, without regard to case; a line with no known key
// makes the file corrupt. Path values are checked here once, so that nothing the file names can
// be created, copied or started outside the target or setup directory.
#include "setup/plan.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/paths.h"
#include "util/strings.h"

namespace {

// Turns the text of SETUP.INI into a SetupPlan, reporting failures to the user in a message box.
// ReadSetupIni matches the start of a line against the key table and stores the rest of the line
// in the plan, using Decimal, Append and SplitWord for numbers, joined texts and pairs. Relative
// names pass through StaysInside first, and the first one refused ends the reading. The plan is
// fit for use only after a return of 0, since a failure can leave it partly filled.
const char* const kKeys[] = {"Title=",         "BitMap1=",       "Find_Name=",     "Install_To=",   "Space_Required=",
                             "Install_Bytes=", "Ignore=",        "Program_Group=", "Program_Item=", "Completed=",
                             "StartText=",     "Start_Program=", "Num_Disks=",     "Must_Exist=",   "Dir="};
// The values index kKeys, so both lists must keep the same order and length; a new key goes into
// both at the same place, before kKeyCount.
enum Key {
    kTitle,
    kBitMap,
    kFindName,
    kInstallTo,
    kSpace,
    kBytes,
    kIgnore,
    kGroup,
    kItem,
    kCompleted,
    kStartText,
    kStartProgram,
    kNumDisks,
    kMustExist,
    kDir,
    kKeyCount
};

// Reads digits up to the first other character, so "1440 KB" gives 1440 and an empty text 0. A
// number beyond 32 bits stays at 0xFFFFFFFF and does not wrap to a small one.
uint32_t Decimal(const char* s) {
    uint64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + static_cast<uint64_t>(*s++ - '0');
        if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(v);
}

// Joins repeated lines with nothing between them, in a buffer that must hold 1024 bytes. A value
// that does not fit with its terminator is dropped whole: after 1000 characters, 23 more fit and
// 24 do not.
void Append(char* joined, const char* value) {
    size_t have = std::strlen(joined), add = std::strlen(value);
    if (have + add < 1024) std::memcpy(joined + have, value, add + 1);
}

// "FIRST rest": the first word and the text after the blanks that follow it.
void SplitWord(const char* value, char* word, int wordMax, char* rest, int restMax) {
    // Leading blanks are not skipped, so a value that starts with one gives an empty first word,
    // which StaysInside then refuses.
    const char* sp = value;
    while (*sp && *sp != ' ' && *sp != '\t') ++sp;
    std::string w(value, static_cast<size_t>(sp - value));
    StrCopyN(word, w.c_str(), wordMax);
    while (*sp == ' ' || *sp == '\t') ++sp;
    StrCopyN(rest, sp, restMax);
}

}  // namespace

// Accepts relative names with forward slashes only. The test is on the text alone and does not
// look at the disk.
bool StaysInside(const char* name) {
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '~') return false;
    if (std::strchr(name, '\\') || std::strchr(name, ':')) return false;
    std::string s = name;
    size_t pos = 0;
    // Looks at one component at a time, so "bin/../x" fails at its second while "a..b" passes. The
    // <= lets a trailing slash yield a last empty component, which is accepted.
    while (pos <= s.size()) {
        size_t slash = s.find('/', pos);
        std::string comp = s.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (comp == "." || comp == "..") return false;
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return true;
}

int SetupBox(HWND owner, const char* first, const char* second, UINT type) {
    std::string text = first ? first : "";
    if (second && *second) text += std::string("\n") + second;
    return MessageBoxA(owner, text.c_str(), kSetupTitle, type | MB_TASKMODAL);
}

void ConvertLineBreaks(char* text) {
    // Two characters are replaced by two, a blank and a line feed, so the text keeps its length
    // and is changed in place. The extra step moves past the pair just written.
    for (char* p = text; p[0] && p[1]; ++p)
        if (p[0] == '\\' && p[1] == 'n') {
            p[0] = ' ';
            p[1] = '\n';
            ++p;
        }
}

int16_t ReadSetupIni(HWND owner, const char* setupDir, SetupPlan* plan) {
    // Leaves texts empty and numbers at zero for keys that the file does not have. It also
    // requires SetupPlan to stay a plain struct, without members such as std::string.
    std::memset(plan, 0, sizeof *plan);
    char path[kMaxPath];
    if (BuildPath(setupDir, "SETUP.INI", path) != 0 || !platform::FileExists(path)) {
        SetupBox(owner, "Can't find 'SETUP.INI' on setup disk.", "Installation Aborted.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    FILE* f = platform::OpenFile(path, "r");
    if (!f) {
        SetupBox(owner, "Can't open 'SETUP.INI'", "Installation Aborted.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    int items = 0, dirs = 0, ignores = 0;
    bool corrupt = false;
    std::string unsafe;  // the line whose path would leave the installation
    char line[256];
    // A line longer than 255 characters arrives in pieces, and the later pieces are parsed as
    // lines of their own.
    while (!corrupt && unsafe.empty() && std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' ')) line[--n] = 0;
        // Empty lines and those starting with ';' or '*' are skipped.
        if (n == 0 || line[0] == ';' || line[0] == '*') continue;
        // Only the first eight characters are compared, so a line starting with "[Tabulor" is
        // taken as the section heading.
        if (strncasecmp(line, "[TabulorSetup]", 8) == 0) continue;
        int key = -1;
        // The key must stand at the very start of the line and include its '='; a blank before
        // either does not match.
        for (int k = 0; k < kKeyCount; ++k)
            if (strncasecmp(line, kKeys[k], std::strlen(kKeys[k])) == 0) {
                key = k;
                break;
            }
        if (key < 0) {
            corrupt = true;
            break;
        }
        const char* v = line + std::strlen(kKeys[key]);
        // Checks a value and, on refusal, keeps the whole line for the message, which also ends
        // the loop. An empty value is refused too, so "Dir=" with nothing after it aborts the
        // installation.
        auto path = [&](const char* value) {
            if (!StaysInside(value)) unsafe = line;
            return unsafe.empty();
        };
        switch (key) {
            case kTitle: StrCopyN(plan->Title, v, 39); break;
            case kBitMap:
                if (path(v)) StrCopyN(plan->Picture, v, 259);
                break;
            case kFindName:
                // A leading '_' or '\' clears MustFind. The '_' is removed from the stored name,
                // while the '\' stays in it and is skipped only for the checks below.
                plan->MustFind = (v[0] != '_' && v[0] != '\\') ? 1 : 0;
                StrCopyN(plan->FindName, v[0] == '_' ? v + 1 : v, 259);
                // The name is looked for, never joined to a path: one component only.
                if (plan->FindName[0] && !StaysInside(plan->FindName[0] == '\\' ? plan->FindName + 1 : plan->FindName))
                    unsafe = line;
                else if (std::strchr(plan->FindName[0] == '\\' ? plan->FindName + 1 : plan->FindName, '/'))
                    unsafe = line;
                break;
            case kInstallTo: StrCopyN(plan->DefaultTarget, v, 259); break;
            case kSpace: plan->SpaceRequired = Decimal(v); break;
            case kBytes: plan->InstallBytes = Decimal(v); break;
            case kIgnore:
                // Entries beyond kPlanItems are ignored; the count is tested first, so they are
                // not checked either.
                if (ignores < kPlanItems && path(v)) StrCopyN(plan->Ignore[ignores++], v, 259);
                break;
            case kGroup: {
                char file[260], title[260];
                SplitWord(v, file, 259, title, 259);
                if (path(file)) {
                    StrCopyN(plan->GroupFile, file, 259);
                    StrCopyN(plan->GroupTitle, title, 39);
                }
                break;
            }
            case kItem:
                if (items < kPlanItems) {
                    char file[260], title[260];
                    SplitWord(v, file, 259, title, 259);
                    if (path(file)) {
                        StrCopyN(plan->ItemFiles[items], file, 259);
                        StrCopyN(plan->ItemTitles[items], title, 39);
                        // Counted only after an accepted path, so file and title share an index
                        // and the filled entries have no gaps.
                        ++items;
                    }
                }
                break;
            case kCompleted: Append(plan->Completed, v); break;
            case kStartText: Append(plan->StartText, v); break;
            case kStartProgram:
                if (path(v)) StrCopyN(plan->StartProgram, v, 259);
                break;
            case kNumDisks: {
                int d = std::atoi(v);
                // The upper bound matters because disk numbers index the plan's arrays.
                if (d < 1 || d > kPlanDisks)
                    corrupt = true;
                else
                    plan->DiskCount = d;
                break;
            }
            case kMustExist: {
                int d = std::atoi(v);
                if (d < 1 || d > kPlanDisks) {
                    corrupt = true;
                    break;
                }
                // Steps over the number that atoi has read to reach the name: "2 DISK2.ID" stores
                // "DISK2.ID" under index 2. Disks count from 1 here, so entry 0 stays empty.
                const char* p = v;
                while (*p == ' ' || *p == '\t') ++p;
                while (*p >= '0' && *p <= '9') ++p;
                while (*p == ' ' || *p == '\t') ++p;
                if (path(p)) StrCopyN(plan->DiskMarkers[d], p, 259);
                break;
            }
            case kDir:
                if (dirs < kPlanItems && path(v)) StrCopyN(plan->Dirs[dirs++], v, 259);
                break;
        }
    }
    std::fclose(f);
    // Tested before the plain corrupt case so that the user sees the refused line itself.
    if (!unsafe.empty()) {
        std::string first = "'SETUP.INI' file corrupted.\n\n" + unsafe + "\nnames a place outside the installation.";
        SetupBox(owner, first.c_str(), "Installation Aborted.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (corrupt) {
        SetupBox(owner, "'SETUP.INI' file corrupted.", "Installation Aborted.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    return 0;
}
