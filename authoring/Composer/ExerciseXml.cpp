/*
 * Writes one exercise as an "Exercise" element and reads it back. write emits "General" from the
 * exercise's hash with sorted keys, then "Fields" with the named fields stably sorted by name,
 * each through writeField. toXml wraps write into an indented string. fromXml finds the "Exercise"
 * element, collects its raw texts with readExercise, requires the rest of the text to be
 * well-formed, and only then turns the texts into an exercise with fromValues and assigns it.
 * encodeName and decodeName map field names and value keys to element names and back.
 */
#include "ExerciseXml.h"

#include "ZoDbHelper.h"
#include "ZoExercise.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

namespace {

// Two field names with spaces get fixed element names instead of the "_xHHHH_" form; decodeName
// maps these element names back.
const QString kInternationalSymbols = QStringLiteral("International Symbols");
const QString kPartOfSpeech = QStringLiteral("Part of speech");
const QString kSymbolsElement = QStringLiteral("InternationalSymbols");
const QString kPartOfSpeechElement = QStringLiteral("Partofspeech");

// Only ASCII letters count, so 'é' or any non-Latin letter is encoded.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A name may start only with a letter; later characters may also be a digit, '-' or '.'. For
// example, "2nd" gives "_x0032_nd".
bool isPlainNameChar(QChar c, bool first)
{
    if (isAsciiLetter(c))
        return true;
    if (first)
        return false;
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Reads on to the end of the text: what follows the part read must be
// well-formed too.
bool checkWellFormed(QXmlStreamReader& reader)
{
    while (!reader.atEnd())
        reader.readNext();
    // The reader holds the whole text, so unclosed elements at its end show up here as an error.
    return !reader.hasError();
}

// Reads the children of the element reader is at as name -> text, the
// first of each name kept, names decoded when decode is set; false when one
// of them holds elements or the text is not well-formed.
bool readValues(QXmlStreamReader& reader, ExerciseXml::Values* values, bool decode)
{
    // readNextStartElement returns false at the parent's end tag, so the loop reads exactly the
    // children of the current element.
    while (reader.readNextStartElement()) {
        const QString name = decode ? ExerciseXml::decodeName(reader.name().toString()) : reader.name().toString();
        // ErrorOnUnexpectedElement makes a child that holds elements set an error, which the next
        // line turns into failure.
        const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (reader.hasError())
            return false;
        // A repeated name keeps the first text and drops the later ones.
        if (!values->contains(name))
            values->insert(name, text);
    }
    return !reader.hasError();
}

// Reads the "Exercise" element reader is at, up to its end.
bool readExercise(QXmlStreamReader& reader, ExerciseXml::Values* general, ExerciseXml::Fields* fields)
{
    // Only the first "General" and the first "Fields" are read; any later ones fall through to
    // skipCurrentElement.
    bool seenGeneral = false;
    bool seenFields = false;
    while (reader.readNextStartElement()) {
        if (!seenGeneral && reader.name() == QLatin1String("General")) {
            seenGeneral = true;
            if (!readValues(reader, general, false))
                return false;
        } else if (!seenFields && reader.name() == QLatin1String("Fields")) {
            seenFields = true;
            // Each child of "Fields" is one field, and fields sharing a name are all appended in
            // document order.
            while (reader.readNextStartElement()) {
                const QString name = ExerciseXml::decodeName(reader.name().toString());
                ExerciseXml::Values values;
                if (!readValues(reader, &values, true))
                    return false;
                fields->append({name, values});
            }
        } else {
            // Unknown elements are skipped together with everything inside them.
            reader.skipCurrentElement();
        }
    }
    return !reader.hasError();
}

} // namespace

QString ExerciseXml::encodeName(const QString& name)
{
    if (name == kInternationalSymbols)
        return kSymbolsElement;
    if (name == kPartOfSpeech)
        return kPartOfSpeechElement;
    // Every character outside [A-Za-z][A-Za-z0-9.-]* (the underscore too)
    // becomes "_xHHHH_", so decoding gives back the exact name.
    QString encoded;
    // Each character is either kept or written as "_x" with four uppercase hex digits and "_", so
    // ' ' becomes "_x0020_" and '_' becomes "_x005F_". A character outside the BMP is two UTF-16
    // units, and each unit is encoded alone.
    encoded.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (isPlainNameChar(c, i == 0))
            encoded += c;
        else
            encoded += QLatin1String("_x")
                       + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))
                       + QLatin1Char('_');
    }
    return encoded;
}

QString ExerciseXml::decodeName(const QString& elementName)
{
    // Field names are the tag list's own names, never translated.
    if (elementName == kSymbolsElement)
        return kInternationalSymbols;
    if (elementName == kPartOfSpeechElement)
        return kPartOfSpeech;
    QString decoded;
    decoded.reserve(elementName.size());
    for (int i = 0; i < elementName.size(); ++i) {
        // Needs '_', 'x', four characters and a closing '_' within the string. Four characters
        // that are not hex leave the underscore as plain text.
        if (elementName.at(i) == QLatin1Char('_') && i + 6 < elementName.size()
            && elementName.at(i + 1) == QLatin1Char('x') && elementName.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = elementName.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                decoded += QChar(code);
                // Together with the loop's ++i, this moves past all seven characters of "_xHHHH_".
                i += 6;
                continue;
            }
        }
        decoded += elementName.at(i);
    }
    return decoded;
}

void ExerciseXml::writeField(QXmlStreamWriter& writer, const QString& name,
                             const QList<std::pair<QString, QString>>& values)
{
    writer.writeStartElement(encodeName(name));
    // Values are written sorted by key so that equal values give equal text. Entries with an empty
    // key or empty text are not written at all.
    QList<std::pair<QString, QString>> sorted = values;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [key, text] : std::as_const(sorted)) {
        if (!text.isEmpty() && !key.isEmpty())
            writer.writeTextElement(encodeName(key), text);
    }
    writer.writeEndElement();
}

void ExerciseXml::write(QXmlStreamWriter& writer, const ZoExercise& exercise)
{
    writer.writeStartElement(QStringLiteral("Exercise"));
    writer.writeStartElement(QStringLiteral("General"));
    // Sorted keys keep files of equal lists equal.
    const QHash<QString, QString> hash = exercise.toHash();
    QStringList keys = hash.keys();
    keys.sort();
    for (const QString& key : keys)
        writer.writeTextElement(key, hash.value(key));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Fields"));
    // By name, the entries of one name oldest first: reading them back in
    // document order rebuilds the same order.
    QList<const ZoExercise::Field*> fields;
    // Fields without a name are left out, since an empty element name cannot be written.
    for (const ZoExercise::Field& field : exercise.fieldList()) {
        if (!field.name.isEmpty())
            fields.append(&field);
    }
    std::stable_sort(fields.begin(), fields.end(), [](const ZoExercise::Field* left, const ZoExercise::Field* right) {
        return left->name < right->name;
    });
    for (const ZoExercise::Field* field : std::as_const(fields))
        writeField(writer, field->name, field->values);
    writer.writeEndElement();
    writer.writeEndElement();
}

QString ExerciseXml::toXml(const ZoExercise& exercise)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // An indent of one space, plus a closing newline that the writer itself does not add.
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    write(writer, exercise);
    text += QLatin1Char('\n');
    return text;
}

bool ExerciseXml::fromXml(ZoExercise& exercise, const QString& text, const ZoDbHelper& helper)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement())
        return false;
    // The exercise may be the root element or a direct child of it. Other children of the root are
    // skipped whole.
    if (reader.name() != QLatin1String("Exercise")) {
        bool found = false;
        while (!found && reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Exercise"))
                found = true;
            else
                reader.skipCurrentElement();
        }
        if (!found)
            return !reader.hasError() && checkWellFormed(reader);
    }
    Values general;
    Fields fields;
    if (!readExercise(reader, &general, &fields) || !checkWellFormed(reader))
        return false;
    // The result is built in a fresh exercise and assigned only after everything is read, so a
    // failure leaves the caller's exercise untouched.
    ZoExercise read;
    fromValues(read, general, fields, helper);
    exercise.assign(read);
    return true;
}

void ExerciseXml::fromValues(ZoExercise& exercise, const Values& general, const Fields& fields,
                             const ZoDbHelper& helper)
{
    exercise.setId(general.value(QStringLiteral("Id")));
    exercise.setTerm(general.value(QStringLiteral("Term")).trimmed());
    // Ids in the file become names through the helper. The media path is always "Content",
    // whatever the file says.
    exercise.setLanguage(helper.languageName(general.value(QStringLiteral("LanguageID"))));
    exercise.setMediaName(general.value(QStringLiteral("MediaName")));
    exercise.setMediaPath(QStringLiteral("Content"));
    exercise.setCountry(helper.countryName(general.value(QStringLiteral("CountryID"))));
    exercise.setStateProv(general.value(QStringLiteral("StateProv")));
    exercise.setLocality(general.value(QStringLiteral("Locality")));
    exercise.setVoice(general.value(QStringLiteral("Voice")));
    exercise.setFluencyLevel(helper.fluencyLevelName(general.value(QStringLiteral("FluencyLevelID"))));
    exercise.setStatus(general.value(QStringLiteral("Status")));

    for (const auto& [name, written] : std::as_const(fields)) {
        // Every key comes back as written; the value is trimmed, and a
        // language with an id follows the id.
        QHash<QString, QString> values = written;
        // A missing "Value" key comes back as an empty string, so every field ends up with the
        // keys "Value", "LanguageID", "Language", their "Context_" pair and "Context". For
        // example, {Value:" hola ", LanguageID:"3"} gives Value "hola", Language from
        // helper.languageName("3"), and empty context keys.
        values.insert(QStringLiteral("Value"), written.value(QStringLiteral("Value")).trimmed());
        // A field that carries no language id (one-line fields) keeps its language name.
        for (const QString& prefix : {QString(), QStringLiteral("Context_")}) {
            const QString languageId = written.value(prefix + QStringLiteral("LanguageID"));
            values.insert(prefix + QStringLiteral("LanguageID"), languageId);
            values.insert(prefix + QStringLiteral("Language"), languageId.isEmpty()
                                                                   ? written.value(prefix + QStringLiteral("Language"))
                                                                   : helper.languageName(languageId));
        }
        values.insert(QStringLiteral("Context"), written.value(QStringLiteral("Context")));
        exercise.addField(name, values);
    }
}
