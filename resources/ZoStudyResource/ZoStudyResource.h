#pragma once

#include "IStudyResource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <vector>

// The study list: entries in order, the same exercise possibly several times.
// Every change sets the changed flag.
//
// An entry keeps its values in the order of its keys; entries with the same
// keys share one list of them, and a value that repeats from entry to entry
// (a language, a voice, a lesson's title) is kept once for all of them.
class ZoStudyResource : public QObject, public IStudyResource
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IStudyResource_iid)
    Q_INTERFACES(IStudyResource)

public:
    ZoStudyResource();
    ~ZoStudyResource() override;

    void appendExercise(QHash<QString, QString> fields) override;
    void removeAt(int row) override;
    int removeById(QString exerciseId) override;
    void clearList() override;
    QHash<QString, QString> exerciseAt(int row) override;
    int count() override;
    QString idAt(int row) override;
    QString termAt(int row) override;
    QString languageAt(int row) override;
    QString countryAt(int row) override;
    QString stateProvAt(int row) override;
    QString localityAt(int row) override;
    QString voiceAt(int row) override;
    QString mediaPathAt(int row) override;
    QString mediaNameAt(int row) override;
    int indexOf(QString exerciseId) override;
    QStringList ids() override;
    bool isChanged() override;
    void setChanged(bool changed) override;

private:
    // The values the getters read, by their place in Layout::known.
    enum Known { Id, Term, Language, Country, StateProv, Locality, Voice, MediaPath, MediaName, KnownCount };

    // The keys of some entries, in the order their values are kept.
    struct Layout
    {
        QStringList keys;
        // Where each known key's value is, -1 when these entries lack it.
        int known[KnownCount];
    };
    struct Entry
    {
        int layout = 0;
        // Of the id: entries are told apart without reading their values.
        size_t idHash = 0;
        QList<QString> values;
    };
    // Whether the values of a key are kept once for every entry holding them.
    struct KeyUse
    {
        bool shared = true;
        int found = 0;
        int added = 0;
    };

    int layoutOf(const QHash<QString, QString>& fields);
    QString keep(const QString& key, const QString& value);
    QString knownAt(int row, Known which) const;
    const QString& idOf(const Entry& entry) const;
    bool hasId(const Entry& entry, const QString& id, size_t hash) const;

    std::vector<Layout> mLayouts;
    QHash<QStringList, int> mLayoutIndex;
    int mLastLayout = -1;
    QList<Entry> mEntries;
    // Values kept once, and how well that pays for each key.
    QSet<QString> mValues;
    QHash<QString, KeyUse> mKeyUse;
    bool mChanged = false;
};
