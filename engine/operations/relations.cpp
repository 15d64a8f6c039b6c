// Relations at work: related tables following the current record, the cascade of writes and
// the shared unique number of new records.
#include "engine/operations/relations.h"
#include "engine/index/waitingkeys.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/datetext.h"
#include "engine/fieldtypes.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

namespace {

// While a cascade moves a related table to a record, that table's own related tables keep the
// working records the caller filled in: following is held off.
int g_holdFollow = 0;

struct HoldFollow {
    HoldFollow() { ++g_holdFollow; }
    ~HoldFollow() { --g_holdFollow; }
};

bool HasRelation(const XDataBase& db, int i) {
    const IndexSlot& s = db.indexes.slots[i];
    return s.related && s.relField > 0 && s.relField <= s.related->dbf.fieldCount && s.related->indexes.slots &&
           s.related->indexes.slots[s.relField - 1].InUse();
}

// This record's value of field i in the form of the related key (keyWidth bytes, zeroed).
void KeyValueOf(const XDataBase& db, int i, const IndexHeader& key, uint8_t* out) {
    std::memset(out, 0, 32);
    const FieldDef& f = db.fields[i];
    const uint8_t* v = db.work + f.offset;
    switch (key.keyType) {
        case kCharacter: {
            const char* t = reinterpret_cast<const char*>(v);
            int len = static_cast<int>(strnlen(t, f.width));
            int b = 0;
            while (b < len && t[b] == ' ') ++b;
            while (len > b && t[len - 1] == ' ') --len;
            std::memcpy(out, t + b, static_cast<size_t>(std::min(len - b, key.keyWidth - 1)));
            break;
        }
        case kDateLong: {
            int32_t d = 0;
            if (f.type == kDateChar) {
                int y, m, day;
                ParseDateCharText(reinterpret_cast<const char*>(v), y, m, day);
                d = (y && m && day) ? y * 65536 + m * 256 + day : 0;
            } else {
                std::memcpy(&d, v, 4);
            }
            std::memcpy(out, &d, 4);
            break;
        }
        case kLongInt: std::memcpy(out, v, 4); break;
        case kDouble: std::memcpy(out, v, 8); break;
        default: break;
    }
}

// The first node of the related field's key list whose key equals this record's value.
ListNode* RelatedNode(XDataBase& db, int i) {
    IndexSlot& s = db.indexes.slots[i];
    engine::LoadKeys(*s.related, s.relField - 1);
    IndexSlot& other = s.related->indexes.slots[s.relField - 1];
    uint8_t value[32];
    KeyValueOf(db, i, other.header, value);
    const int w = other.header.keyWidth;
    return StepSearch(
        other.keys, other.keys, true, false,
        [&](ListNode* n) { return ValueMatches(KeyBytes(n), w, other.header.keyType, w - 1, value, false); }, nullptr);
}

// Clears a table's working record and those of its related tables.
void ClearWorking(XDataBase& db) {
    // The working record is cleared as far as the table uses it (it has room for the widest).
    db.ClearWork();
    if (!db.indexes.slots) return;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.related) continue;
        s.relRecord = -1;
        ClearWorking(*s.related);
    }
}

// Gives the related record this record's value of field i (the link of the relation).
void CopyLink(XDataBase& db, int i) {
    IndexSlot& s = db.indexes.slots[i];
    XDataBase& r = *s.related;
    const FieldDef& from = db.fields[i];
    const FieldDef& to = r.fields[s.relField - 1];
    const uint8_t* v = db.work + from.offset;
    uint8_t* out = r.work + to.offset;
    if (from.type == to.type) {
        std::memset(out, 0, to.width);
        std::memcpy(out, v, std::min(from.width, to.width));
        if (IsTextType(to.type) || to.type == kPicture) out[to.width - 1] = 0;
    } else if (from.type == kDateChar && to.type == kDateLong) {
        int y, m, d;
        ParseDateCharText(reinterpret_cast<const char*>(v), y, m, d);
        int32_t packed = (y && m && d) ? y * 65536 + m * 256 + d : 0;
        std::memcpy(out, &packed, 4);
    } else if (from.type == kDateLong && to.type == kDateChar) {
        int32_t packed;
        std::memcpy(&packed, v, 4);
        std::memset(out, 0, to.width);
        if (packed) DateCharText(reinterpret_cast<char*>(out), packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
    }
}

void PutUnique(XDataBase& r) {
    if (r.uniqueField <= 0 || r.uniqueField > r.fieldCount) return;
    FieldDef& f = r.fields[r.uniqueField - 1];
    if (f.type == kLongInt) {
        int32_t v = r.nextUnique;
        std::memcpy(r.work + f.offset, &v, 4);
    } else if (f.type == kDouble) {
        double v = r.nextUnique;
        std::memcpy(r.work + f.offset, &v, 8);
    }
}

}  // namespace

namespace engine {

void FollowRelations(XDataBase& db) {
    if (g_holdFollow > 0 || !db.IsKind(kIsIndexed) || !db.indexes.slots) return;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.related) continue;
        s.relRecord = -1;
        ClearWorking(*s.related);
        if (!HasRelation(db, i)) continue;
        ListNode* node = RelatedNode(db, i);
        if (node && MakeRecordCurrent(*s.related, s.relField - 1, node) == 0)
            s.relRecord = s.related->dbf.currentRecord;
    }
}

int16_t CascadeWrite(XDataBase& db, int mode) {
    if (!db.IsKind(kIsIndexed) || !db.indexes.slots) return 0;
    int16_t result = 0;
    std::vector<uint8_t> saved;  // a related working record while its record is read
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!HasRelation(db, i)) continue;
        XDataBase& r = *s.related;
        if (r.ReadOnly()) continue;
        int16_t w;
        ListNode* match = mode == kWriteAppend ? RelatedNode(db, i) : nullptr;
        if (match) {
            // A new record that links to an existing related record (a new order of a known
            // customer) finds it: appending the related working record would make a second
            // record of that key.
            if (MakeRecordCurrent(r, s.relField - 1, match) == 0) s.relRecord = r.dbf.currentRecord;
            continue;
        }
        if (mode == kWriteAppend) {
            CopyLink(db, i);
            // The number came from this table: the related table neither claims one of its own
            // nor moves its descriptor's number.
            const int16_t unique = r.uniqueField;
            r.uniqueField = 0;
            w = r.WriteRecord(kWriteAppend);
            r.uniqueField = unique;
            if (w == 0) s.relRecord = r.dbf.currentRecord;
        } else {
            ListNode* node = RelatedNode(db, i);
            if (!node) continue;
            const int32_t record = KeyHead(node)->record;
            // An update writes the related working record only over the record it came from.
            if (mode == kWriteUpdate && record != s.relRecord) continue;
            saved.assign(r.work, r.work + std::max(0, r.recordLength));
            {
                HoldFollow hold;
                if (MakeRecordCurrent(r, s.relField - 1, node) != 0) continue;
            }
            std::memcpy(r.work, saved.data(), saved.size());
            w = r.WriteRecord(mode);
        }
        if (w > 0 && result == 0) result = w;
    }
    return result;
}

void PrepareRelated(XDataBase& db) {
    if (!db.IsKind(kIsIndexed) || !db.indexes.slots) return;
    const bool unique = db.uniqueField > 0 && db.uniqueField <= db.fieldCount;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.related) continue;
        XDataBase& r = *s.related;
        s.relRecord = -1;
        std::memset(r.work, 0, static_cast<size_t>(std::max(0, r.recordLength)));
        if (unique && HasRelation(db, i)) {
            r.uniqueField = s.relField;
            r.nextUnique = db.nextUnique;
            PutUnique(r);
        }
        PrepareRelated(r);
    }
}

}  // namespace engine
