/*
 * Keeps the study list as an ordered list of entries, each made from a map of string fields.
 * appendExercise finds or creates a Layout (the entry's keys, sorted, plus where each known key
 * sits) through layoutOf, then passes each value through keep, which hands back an equal stored
 * string while sharing still pays for that key. The getters read values through the layout's known
 * slots. Id lookups compare a cached hash before the string. Layouts are never removed, so an
 * entry's layout index stays valid even across clearList.
 */
#include "ZoStudyResource.h"

#include <algorithm>

namespace {

// The order must match enum Known, because layoutOf fills known[k] from kKnownKeys[k].
const char* const kKnownKeys[] = {"Id",       "Term",  "Language",  "Country",  "StateProv",
                                  "Locality", "Voice", "MediaPath", "MediaName"};

// A key's values are kept once for all entries until this many were new ...
const int kSharingTrial = 1024;
// ... and fewer than one in this many of them had been seen before.
const int kSharingPays = 5;

} // namespace

ZoStudyResource::ZoStudyResource() = default;

ZoStudyResource::~ZoStudyResource() = default;

// Returns the index of the layout whose keys are exactly the keys of fields, creating it if
// needed. The fast path compares only size and membership; that is enough, since neither side
// holds duplicate keys.
int ZoStudyResource::layoutOf(const QHash<QString, QString>& fields)
{
    // Entries come in runs of the same keys: the last layout is tried first.
    if (mLastLayout >= 0) {
        const QStringList& keys = mLayouts[size_t(mLastLayout)].keys;
        if (keys.size() == fields.size()
            && std::all_of(keys.cbegin(), keys.cend(), [&fields](const QString& k) { return fields.contains(k); }))
            return mLastLayout;
    }
    QStringList keys = fields.keys();
    std::sort(keys.begin(), keys.end());
    const auto found = mLayoutIndex.constFind(keys);
    if (found != mLayoutIndex.cend()) {
        mLastLayout = found.value();
        return mLastLayout;
    }
    // A new layout's known[k] is the position of that key in the sorted list, or -1 from indexOf
    // when the key is absent.
    Layout layout;
    layout.keys = keys;
    for (int k = 0; k < KnownCount; ++k)
        layout.known[k] = int(keys.indexOf(QLatin1String(kKnownKeys[k])));
    mLayouts.push_back(std::move(layout));
    mLastLayout = int(mLayouts.size() - 1);
    mLayoutIndex.insert(keys, mLastLayout);
    return mLastLayout;
}

// Returns the stored copy of an equal earlier value when this key still shares. Empty values are
// neither stored nor counted.
QString ZoStudyResource::keep(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return value;
    KeyUse& use = mKeyUse[key];
    if (!use.shared)
        return value;
    const auto found = mValues.constFind(value);
    if (found != mValues.cend()) {
        ++use.found;
        return *found;
    }
    // Values that hardly repeat (ids, terms, file names) are kept as given.
    if (++use.added >= kSharingTrial && use.found * kSharingPays < use.added)
        use.shared = false;
    mValues.insert(value);
    return value;
}

// Values are stored in the layout's key order, so every key of the layout is present in fields. An
// entry without an Id key gets the hash of an empty string.
void ZoStudyResource::appendExercise(QHash<QString, QString> fields)
{
    Entry entry;
    entry.layout = layoutOf(fields);
    const QStringList& keys = mLayouts[size_t(entry.layout)].keys;
    entry.values.reserve(keys.size());
    for (const QString& key : keys)
        entry.values.append(keep(key, fields.value(key)));
    entry.idHash = qHash(idOf(entry));
    mEntries.append(std::move(entry));
    mChanged = true;
}

void ZoStudyResource::removeAt(int row)
{
    // Out-of-range rows are ignored and leave the changed flag as it was.
    if (row < 0 || row >= mEntries.size())
        return;
    mEntries.removeAt(row);
    mChanged = true;
}

const QString& ZoStudyResource::idOf(const Entry& entry) const
{
    // Static, so the returned reference stays valid when the layout has no Id slot.
    static const QString none;
    const int slot = mLayouts[size_t(entry.layout)].known[Id];
    return slot < 0 ? none : entry.values.at(slot);
}

bool ZoStudyResource::hasId(const Entry& entry, const QString& id, size_t hash) const
{
    // The hash check first skips most string comparisons.
    return entry.idHash == hash && idOf(entry) == id;
}

// Removes every entry with this id, since the list may hold the same exercise more than once. An
// empty id also matches entries that have no Id key.
int ZoStudyResource::removeById(QString exerciseId)
{
    const size_t hash = qHash(exerciseId);
    const qsizetype removed = mEntries.removeIf(
        [this, &exerciseId, hash](const Entry& entry) { return hasId(entry, exerciseId, hash); });
    if (removed > 0)
        mChanged = true;
    return int(removed);
}

// Layouts and mLayoutIndex survive, while the sharing statistics restart from zero.
void ZoStudyResource::clearList()
{
    mEntries.clear();
    mValues.clear();
    mKeyUse.clear();
    mChanged = true;
}

QHash<QString, QString> ZoStudyResource::exerciseAt(int row)
{
    QHash<QString, QString> fields;
    // Out-of-range rows give an empty map.
    if (row < 0 || row >= mEntries.size())
        return fields;
    const Entry& entry = mEntries.at(row);
    const QStringList& keys = mLayouts[size_t(entry.layout)].keys;
    fields.reserve(keys.size());
    for (int k = 0; k < keys.size(); ++k)
        fields.insert(keys.at(k), entry.values.at(k));
    return fields;
}

int ZoStudyResource::count()
{
    return int(mEntries.size());
}

// Gives an empty string both for a row out of range and for a layout lacking the key.
QString ZoStudyResource::knownAt(int row, Known which) const
{
    if (row < 0 || row >= mEntries.size())
        return QString();
    const Entry& entry = mEntries.at(row);
    const int slot = mLayouts[size_t(entry.layout)].known[which];
    return slot < 0 ? QString() : entry.values.at(slot);
}

QString ZoStudyResource::idAt(int row)
{
    return knownAt(row, Id);
}

QString ZoStudyResource::termAt(int row)
{
    return knownAt(row, Term);
}

QString ZoStudyResource::languageAt(int row)
{
    return knownAt(row, Language);
}

QString ZoStudyResource::countryAt(int row)
{
    return knownAt(row, Country);
}

QString ZoStudyResource::stateProvAt(int row)
{
    return knownAt(row, StateProv);
}

QString ZoStudyResource::localityAt(int row)
{
    return knownAt(row, Locality);
}

QString ZoStudyResource::voiceAt(int row)
{
    return knownAt(row, Voice);
}

QString ZoStudyResource::mediaPathAt(int row)
{
    return knownAt(row, MediaPath);
}

QString ZoStudyResource::mediaNameAt(int row)
{
    return knownAt(row, MediaName);
}

// Returns the first matching row, or -1.
int ZoStudyResource::indexOf(QString exerciseId)
{
    const size_t hash = qHash(exerciseId);
    for (int i = 0; i < mEntries.size(); ++i) {
        if (hasId(mEntries.at(i), exerciseId, hash))
            return i;
    }
    return -1;
}

QStringList ZoStudyResource::ids()
{
    QStringList list;
    list.reserve(mEntries.size());
    // Entries without an Id contribute an empty string, so the list stays aligned with the rows.
    for (const Entry& entry : std::as_const(mEntries))
        list.append(idOf(entry));
    return list;
}

bool ZoStudyResource::isChanged()
{
    return mChanged;
}

void ZoStudyResource::setChanged(bool changed)
{
    mChanged = changed;
}
