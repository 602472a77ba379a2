/*
 * Loads the bridge library, checks that every export the tests use resolves, and calls any of them
 * by name with byte-string arguments, turning each result into a byte string a test can compare.
 * call() picks the function-pointer type from the export's name, so a new export needs both an
 * entry in exportNames() and a branch in call(). Arguments equal to kNull become null pointers.
 * Integer results come back as decimal text, and text results come back as "text:" plus the text,
 * or as "null".
 */
#include "BridgeApi.h"

#include <vector>

// The argument a test passes to ask for a null pointer. pointer() maps it back to null, so the
// text "<nullptr>" itself never reaches an export.
const QByteArray BridgeApi::kNull = QByteArrayLiteral("<nullptr>");

namespace {

using IntFn = int (*)();
using HandleIntFn = int (*)(int);
using HandleTextFn = const char* (*)(int);
using TextTextFn = const char* (*)(const char*);
using TextIntFn = int (*)(const char*);
using TwoTextIntFn = int (*)(const char*, const char*);
using UploadFn = int (*)(const char*, const char**, int);

// The pointer lives only as long as arg, which is why call() keeps each argument in a named local
// across the export call.
const char* pointer(const QByteArray& arg)
{
    return arg == BridgeApi::kNull ? nullptr : arg.constData();
}

// The "text:" prefix keeps an empty reply ("text:") apart from a null one ("null").
QByteArray text(const char* value)
{
    return value ? QByteArrayLiteral("text:") + QByteArray(value) : QByteArrayLiteral("null");
}

// A missing argument is an empty byte array, not kNull. It reaches an export as an empty string,
// or as handle 0 through toInt().
QByteArray arg(const QList<QByteArray>& args, int i)
{
    return i < args.size() ? args.at(i) : QByteArray();
}

} // namespace

// detachThread is not listed, so load() does not require it and call() has no branch for it.
QList<QByteArray> BridgeApi::exportNames()
{
    return {"init",
            "startViredaNet",
            "startMessagingService",
            "startQueryService",
            "startDownloadService",
            "startUploadService",
            "endSession",
            "sendMessage",
            "sendQuery",
            "upload",
            "uploadManifest",
            "getUploadStatus",
            "isUploadXmlDone",
            "getUploadReply",
            "downloadExercise",
            "downloadManifest",
            "getDownloadStatus",
            "isDownloadXmlDone",
            "getDownloadXml",
            "getTranslationXml",
            "getDownloadRefusal",
            "cancelDownload"};
}

// error must point to a string; it receives either the loader's message or the name of the first
// export that failed to resolve.
bool BridgeApi::load(QString* error)
{
    mLibrary.setFileName(QStringLiteral(VIREDA_BRIDGE_LIBRARY));
    if (!mLibrary.load()) {
        *error = mLibrary.errorString();
        return false;
    }
    for (const QByteArray& name : exportNames()) {
        if (!mLibrary.resolve(name.constData())) {
            *error = QStringLiteral("export missing: ") + QString::fromLatin1(name);
            return false;
        }
    }
    return true;
}

QFunctionPointer BridgeApi::resolve(const QByteArray& name)
{
    return mLibrary.resolve(name.constData());
}

QByteArray BridgeApi::call(const QByteArray& name, const QList<QByteArray>& args)
{
    QFunctionPointer f = resolve(name);
    if (!f)
        return QByteArrayLiteral("missing export");
    // Parsed for every export, but used only by the handle branches; non-numeric text gives 0.
    const int handle = arg(args, 0).toInt();
    // The "start" prefix covers all five start exports; any other name with that prefix would also
    // be called with no argument.
    if (name == "init" || name.startsWith("start") || name == "endSession")
        return QByteArray::number(reinterpret_cast<IntFn>(f)());
    if (name == "cancelDownload" || name == "getDownloadStatus" || name == "getUploadStatus"
        || name == "isUploadXmlDone" || name == "isDownloadXmlDone")
        return QByteArray::number(reinterpret_cast<HandleIntFn>(f)(handle));
    if (name == "getUploadReply" || name == "getDownloadXml" || name == "getTranslationXml"
        || name == "getDownloadRefusal")
        return text(reinterpret_cast<HandleTextFn>(f)(handle));
    if (name == "sendMessage" || name == "sendQuery") {
        const QByteArray a = arg(args, 0);
        return text(reinterpret_cast<TextTextFn>(f)(pointer(a)));
    }
    if (name == "downloadExercise") {
        const QByteArray a = arg(args, 0);
        return QByteArray::number(reinterpret_cast<TextIntFn>(f)(pointer(a)));
    }
    if (name == "uploadManifest" || name == "downloadManifest") {
        const QByteArray a = arg(args, 0);
        const QByteArray b = arg(args, 1);
        return QByteArray::number(reinterpret_cast<TwoTextIntFn>(f)(pointer(a), pointer(b)));
    }
    if (name == "upload") {
        const QByteArray xml = arg(args, 0);
        std::vector<const char*> paths;
        // Every argument after the first is one path, with kNull giving a null entry. For example,
        // {"<x/>", "a.wav", kNull} passes two paths, the second of them null.
        for (int i = 1; i < args.size(); ++i)
            paths.push_back(pointer(args.at(i)));
        // With no path arguments, upload gets a null array and a count of 0.
        return QByteArray::number(reinterpret_cast<UploadFn>(f)(pointer(xml), paths.empty() ? nullptr : paths.data(),
                                                                static_cast<int>(paths.size())));
    }
    return QByteArrayLiteral("unknown export");
}
