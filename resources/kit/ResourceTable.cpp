/*
 * Maps the ids of a fixed set of rows to display names and back. A name is the row's source text,
 * translated under mContext when one is given. The constructor builds the lookups that never
 * change: id to row, source name to id, and unambiguous aliases. load builds the shown names
 * lazily and rebuilds them when LanguageWatcher's generation changes. Each rebuild first moves the
 * previous names into mIdByEarlierName, so idOf still resolves names shown in another language.
 * release forces the next call to reload.
 */
#include "ResourceTable.h"

#include "LanguageWatcher.h"

#include <QCollator>
#include <QCoreApplication>
#include <QSet>

#include <algorithm>

ResourceTable::ResourceTable(const char* context, QList<ResourceRow> rows, Order order)
    : mContext(context)
    , mRows(std::move(rows))
    , mOrder(order)
{
    QSet<QString> ambiguous;
    // With duplicate ids or sources, the later row wins, since QHash::insert replaces.
    for (int i = 0; i < mRows.size(); ++i) {
        const ResourceRow& row = mRows.at(i);
        mRowById.insert(row.id, i);
        mIdBySource.insert(row.source, row.id);
    }
    if (mContext)
        LanguageWatcher::generation(); // watch from now on
    // An alias counts only when it names one entry and is nobody's source name.
    for (const ResourceRow& row : std::as_const(mRows)) {
        for (const QString& alias : row.aliases) {
            if (alias.isEmpty() || mIdBySource.contains(alias))
                continue;
            auto it = mIdByAlias.constFind(alias);
            if (it != mIdByAlias.constEnd() && it.value() != row.id)
                ambiguous.insert(alias);
            else
                mIdByAlias.insert(alias, row.id);
        }
    }
    for (const QString& alias : std::as_const(ambiguous))
        mIdByAlias.remove(alias);
}

void ResourceTable::load()
{
    // Without a context the generation is always 0, so names load once until release.
    const int generation = mContext ? LanguageWatcher::generation() : 0;
    if (mLoaded && generation == mGeneration)
        return;
    mLoaded = true;
    mGeneration = generation;
    forgetShownNames();

    QList<QPair<QString, QString>> entries; // name, id
    entries.reserve(mRows.size());
    for (const ResourceRow& row : std::as_const(mRows)) {
        const QByteArray key = row.source.toUtf8();
        QString name = mContext ? QCoreApplication::translate(mContext, key.constData()) : row.source;
        // A translation that repeats another entry's name would make idOf ambiguous.
        if (mIdByName.contains(name))
            name = row.source;
        // When the source name is taken as well, the row is left out of names, ids and nameOf
        // entirely.
        if (mIdByName.contains(name))
            continue;
        mIdByName.insert(name, row.id);
        mNameById.insert(row.id, name);
        entries.append({name, row.id});
    }
    if (mOrder == NameOrder) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Equal names under case-insensitive collation fall back to exact string order. The stable
        // sort keeps row order for identical names. Without NameOrder, row order is kept.
        std::stable_sort(entries.begin(), entries.end(), [&collator](const auto& a, const auto& b) {
            const int c = collator.compare(a.first, b.first);
            return c != 0 ? c < 0 : a.first < b.first;
        });
    }
    for (const auto& entry : std::as_const(entries)) {
        mNames.append(entry.first);
        mIds.append(entry.second);
    }
}

// Precedence is current name, then source name, then alias, then any earlier shown name; "" when
// none match.
QString ResourceTable::idOf(const QString& name)
{
    load();
    if (auto it = mIdByName.constFind(name); it != mIdByName.constEnd())
        return it.value();
    if (auto it = mIdBySource.constFind(name); it != mIdBySource.constEnd())
        return it.value();
    if (auto it = mIdByAlias.constFind(name); it != mIdByAlias.constEnd())
        return it.value();
    // Kept texts (a study list, say) may hold the name of another language.
    return mIdByEarlierName.value(name, QStringLiteral(""));
}

QString ResourceTable::nameOf(const QString& id)
{
    load();
    // Ids that are unknown or were skipped in load give "".
    return mNameById.value(id, QStringLiteral(""));
}

QStringList ResourceTable::names()
{
    load();
    return mNames;
}

QStringList ResourceTable::ids()
{
    load();
    return mIds;
}

// Counts every row, including rows that load skipped, and never loads.
int ResourceTable::count() const
{
    return mRows.size();
}

bool ResourceTable::contains(const QString& id) const
{
    return mRowById.contains(id);
}

void ResourceTable::release()
{
    mLoaded = false;
    forgetShownNames();
}

void ResourceTable::forgetShownNames()
{
    // Earlier names pile up and are never cleared; a name shown again maps to its latest id.
    for (auto it = mIdByName.cbegin(); it != mIdByName.cend(); ++it)
        mIdByEarlierName.insert(it.key(), it.value());
    mNames.clear();
    mIds.clear();
    mNameById.clear();
    mIdByName.clear();
}
