/*
 * Shared test data: the lines a first successful init() prints, two QTest data tables, and a
 * helper that moves the process into a scratch directory holding the client jar. One table gives,
 * for each export, the arguments and the result expected before the bridge has started. The other
 * also gives the standard output and standard error expected when the client class lacks the Java
 * method. Each table adds its own columns, so each must be filled from its own _data function.
 */
#include "BridgeCases.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// These are the lines init() prints through BridgeEcho when it creates the virtual machine and the
// client. A later init() in the same process finds both already made and prints only its banner.
QByteArray BridgeCases::initLines()
{
    return QByteArrayLiteral("\n-=init()=-\nInitalized the JVM\nFound the ViredaClientNetwork class\n"
                             "Got ViredaClientNetwork constructor\nInstantiated a ViredaClientNetwork object\n");
}

// The results are the values the bridge returns when started() is false: -999 for the logged
// integer exports, 0 for the two polling exports, null for the text exports, and -1 for the
// exports that take text. The handle "3" and the short texts only give each export its expected
// number of arguments.
void BridgeCases::addNotStartedRows()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("result");
    // Row names equal export names, so a failing row names its export.
    const QByteArray minus999 = "-999";
    QTest::newRow("startViredaNet") << QByteArray("startViredaNet") << QByteArrayList{} << minus999;
    QTest::newRow("startMessagingService") << QByteArray("startMessagingService") << QByteArrayList{} << minus999;
    QTest::newRow("startQueryService") << QByteArray("startQueryService") << QByteArrayList{} << minus999;
    QTest::newRow("startDownloadService") << QByteArray("startDownloadService") << QByteArrayList{} << minus999;
    QTest::newRow("startUploadService") << QByteArray("startUploadService") << QByteArrayList{} << minus999;
    QTest::newRow("endSession") << QByteArray("endSession") << QByteArrayList{} << minus999;
    QTest::newRow("cancelDownload") << QByteArray("cancelDownload") << QByteArrayList{"3"} << minus999;
    QTest::newRow("getDownloadStatus") << QByteArray("getDownloadStatus") << QByteArrayList{"3"} << minus999;
    QTest::newRow("getUploadStatus") << QByteArray("getUploadStatus") << QByteArrayList{"3"} << minus999;
    QTest::newRow("isUploadXmlDone") << QByteArray("isUploadXmlDone") << QByteArrayList{"3"} << QByteArray("0");
    QTest::newRow("isDownloadXmlDone") << QByteArray("isDownloadXmlDone") << QByteArrayList{"3"} << QByteArray("0");
    QTest::newRow("getUploadReply") << QByteArray("getUploadReply") << QByteArrayList{"3"} << QByteArray("null");
    QTest::newRow("getDownloadXml") << QByteArray("getDownloadXml") << QByteArrayList{"3"} << QByteArray("null");
    QTest::newRow("getTranslationXml") << QByteArray("getTranslationXml") << QByteArrayList{"3"} << QByteArray("null");
    QTest::newRow("getDownloadRefusal") << QByteArray("getDownloadRefusal") << QByteArrayList{"3"}
                                        << QByteArray("null");
    QTest::newRow("sendMessage") << QByteArray("sendMessage") << QByteArrayList{"<m/>"} << QByteArray("null");
    QTest::newRow("sendQuery") << QByteArray("sendQuery") << QByteArrayList{"<q/>"} << QByteArray("null");
    // downloadExercise, the manifest calls and upload fail with -1 rather than -999, because they
    // return -1 before started().
    QTest::newRow("downloadExercise") << QByteArray("downloadExercise") << QByteArrayList{"p1"} << QByteArray("-1");
    QTest::newRow("downloadManifest") << QByteArray("downloadManifest") << QByteArrayList{"p1", "lesson"}
                                      << QByteArray("-1");
    QTest::newRow("uploadManifest") << QByteArray("uploadManifest") << QByteArrayList{"<l/>", "lesson"}
                                    << QByteArray("-1");
    // upload gets one path here, so call() passes a count of 1.
    QTest::newRow("upload") << QByteArray("upload") << QByteArrayList{"<e/>", "a.wav"} << QByteArray("-1");
}

// The logged integer exports print their banner to standard output and their missing-method line
// to standard error. The polling exports and the text exports print nothing, except
// getTranslationXml, which prints its own line to standard output. sendMessage, sendQuery and
// upload print everything to standard output, and the two manifest calls print nothing at all.
void BridgeCases::addMissingMethodRows()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray minus999 = "-999";
    // startViredaNet has its own row because its missing-method line reads "GetMethodID for",
    // without "failed".
    QTest::newRow("startViredaNet") << QByteArray("startViredaNet") << QByteArrayList{} << minus999
                                    << QByteArray("\n-=startViredaNet()=-\n")
                                    << QByteArray("GetMethodID for startViredaNet\n");
    for (const char* service :
         {"startMessagingService", "startQueryService", "startDownloadService", "startUploadService", "endSession",
          "cancelDownload", "getDownloadStatus", "getUploadStatus"}) {
        const QByteArray name(service);
        // True for cancelDownload and the two status exports, whose Java methods take a handle;
        // those rows pass "3".
        const bool handle = !name.startsWith("start") && name != "endSession";
        QTest::newRow(service) << name << (handle ? QByteArrayList{"3"} : QByteArrayList{}) << minus999
                               << "\n-=" + name + "()=-\n"
                               << "GetMethodID failed for " + name + "\n";
    }
    QTest::newRow("isUploadXmlDone") << QByteArray("isUploadXmlDone") << QByteArrayList{"3"} << QByteArray("0")
                                     << QByteArray() << QByteArray();
    QTest::newRow("isDownloadXmlDone") << QByteArray("isDownloadXmlDone") << QByteArrayList{"3"} << QByteArray("0")
                                       << QByteArray() << QByteArray();
    QTest::newRow("getUploadReply") << QByteArray("getUploadReply") << QByteArrayList{"3"} << QByteArray("null")
                                    << QByteArray() << QByteArray();
    QTest::newRow("getDownloadXml") << QByteArray("getDownloadXml") << QByteArrayList{"3"} << QByteArray("null")
                                    << QByteArray() << QByteArray();
    QTest::newRow("getTranslationXml") << QByteArray("getTranslationXml") << QByteArrayList{"3"} << QByteArray("null")
                                       << QByteArray("Can't initialize ViredaClientNetwork.getTranslationXml()\n")
                                       << QByteArray();
    QTest::newRow("getDownloadRefusal") << QByteArray("getDownloadRefusal") << QByteArrayList{"3"} << QByteArray("null")
                                        << QByteArray() << QByteArray();
    // sendMessage echoes the masked request before it looks up the method, so the request appears
    // even when the method is missing. "<m/>" has nothing to mask.
    QTest::newRow("sendMessage") << QByteArray("sendMessage") << QByteArrayList{"<m/>"} << QByteArray("null")
                                 << QByteArray("\n-=sendMessage()=-\n<m/>\n-=End of sendMessage()=-\n"
                                               "GetMethodID failed for sendMessage\n")
                                 << QByteArray();
    QTest::newRow("sendQuery") << QByteArray("sendQuery") << QByteArrayList{"<q/>"} << QByteArray("null")
                               << QByteArray("\n-=sendQuery()=-\nGetMethodID failed for sendQuery\n") << QByteArray();
    // The banner is "download", not the export's name.
    QTest::newRow("downloadExercise") << QByteArray("downloadExercise") << QByteArrayList{"p1"} << QByteArray("-1")
                                      << QByteArray("\n-=download()=-\n")
                                      << QByteArray("GetMethodID failed for downloadExercise\n");
    // The manifest calls look up their method without printing, so both streams stay empty.
    QTest::newRow("downloadManifest") << QByteArray("downloadManifest") << QByteArrayList{"p1", "lesson"}
                                      << QByteArray("-1") << QByteArray() << QByteArray();
    QTest::newRow("uploadManifest") << QByteArray("uploadManifest") << QByteArrayList{"<l/>", "lesson"}
                                    << QByteArray("-1") << QByteArray() << QByteArray();
    QTest::newRow("upload") << QByteArray("upload") << QByteArrayList{"<e/>", "a.wav"} << QByteArray("-1")
                            << QByteArray("\n-=upload()=-\nGetMethodID failed for upload\n") << QByteArray();
}

// The bridge's class path and archive name are relative to the working directory. The jar is
// therefore copied into dir under the name the class path expects, and dir becomes the current
// directory. An empty jar name skips the copy. The result is false for an invalid dir, a failed
// copy or a failed change of directory. dir must outlive every later call into the bridge.
bool BridgeCases::enterWorkDir(const QTemporaryDir& dir, const QString& jar)
{
    if (!dir.isValid())
        return false;
    if (!jar.isEmpty() && !QFile::copy(jar, dir.filePath(QStringLiteral("ViredaClientNetwork.jar"))))
        return false;
    return QDir::setCurrent(dir.path());
}
