/*
 * Runs the Java peer service in its own process for tests, with its data in mData. setBindAddress,
 * useNewCertificate and setDataDisk prepare the run and take effect at the next start. start
 * launches the JVM and reads its output until the service names the address it listens on, from
 * which url and the port are taken. stop kills it, restart stops it and starts it again on the
 * port last read, and error holds the text of the last failure.
 */
#include "PeerServiceProcess.h"

#include "ReadOnlyMount.h"
#include "SmallDisk.h"
#include "TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Runs the JDK's keytool; its output when it fails, else an empty text.
QString keytool(const QStringList& arguments)
{
    // keytool is looked up beside the canonical java, so links are followed to the JDK's own
    // folder.
    const QString java = QFileInfo(QStringLiteral(VIREDA_JAVA_EXECUTABLE)).canonicalFilePath();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QFileInfo(java).dir().filePath(QStringLiteral("keytool")), arguments);
    if (!tool.waitForStarted())
        return QStringLiteral("keytool did not start: ") + tool.errorString();
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("keytool failed: ") + QString::fromLocal8Bit(tool.readAll());
    return QString();
}

// Where a program reaches a service bound to that address: a service on the
// wildcard address is reached on loopback.
QString reachedAt(const QString& bindAddress)
{
    return bindAddress.isEmpty() || bindAddress == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : bindAddress;
}

} // namespace

PeerServiceProcess::~PeerServiceProcess()
{
    stop();
}

void PeerServiceProcess::setBindAddress(const QString& address)
{
    mBindAddress = address;
}

bool PeerServiceProcess::useNewCertificate(const QString& certificateFile)
{
    // The certificate names the address clients will reach, so it matches the host that url
    // reports.
    const QString address = reachedAt(mBindAddress);
    const QString store = QDir(mData.path()).filePath(QStringLiteral("peer.p12"));
    const QString password = QStringLiteral("peer-store-1");
    // An EC key pair, valid for two days, in a PKCS12 store in the data folder; the certificate
    // export runs only if this succeeds.
    mError = keytool({QStringLiteral("-genkeypair"), QStringLiteral("-alias"), QStringLiteral("peer"),
                      QStringLiteral("-keyalg"), QStringLiteral("EC"), QStringLiteral("-validity"), QStringLiteral("2"),
                      QStringLiteral("-dname"), QStringLiteral("CN=vireda-test-peer"), QStringLiteral("-ext"),
                      QStringLiteral("SAN=ip:") + address, QStringLiteral("-storetype"), QStringLiteral("PKCS12"),
                      QStringLiteral("-keystore"), store, QStringLiteral("-storepass"), password,
                      QStringLiteral("-keypass"), password});
    if (mError.isEmpty())
        mError = keytool({QStringLiteral("-exportcert"), QStringLiteral("-rfc"), QStringLiteral("-alias"),
                          QStringLiteral("peer"), QStringLiteral("-keystore"), store, QStringLiteral("-storepass"),
                          password, QStringLiteral("-file"), certificateFile});
    if (!mError.isEmpty())
        return false;
    QFile settings(QDir(mData.path()).filePath(QStringLiteral("peer.properties")));
    // Appended, so earlier lines in peer.properties stay; the store is named without a folder, as
    // it lies beside that file.
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Append)
        || settings.write(QStringLiteral("tls.keyStore=peer.p12\ntls.keyStorePassword=%1\n").arg(password).toUtf8())
               < 0) {
        mError = QStringLiteral("the peer's settings could not be written: ") + settings.errorString();
        return false;
    }
    return true;
}

void PeerServiceProcess::setDataDisk(qint64 bytes)
{
    mDataDisk = bytes;
}

bool PeerServiceProcess::start(int waitMs)
{
    if (!mData.isValid()) {
        mError = QStringLiteral("no data folder for the peer service");
        return false;
    }
    // With its heap given, the service runs in this one virtual machine: when
    // it is stopped its port is free.
    QStringList arguments{QStringLiteral("-Xmx256m"),
                          QStringLiteral("-cp"),
                          TestTree::distPath() + QStringLiteral("/ViredaClientNetwork.jar"),
                          QStringLiteral("com.vireda.peer.PeerService"),
                          QStringLiteral("--port"),
                          QString::number(mPort),
                          QStringLiteral("--data"),
                          mData.path()};
    if (!mBindAddress.isEmpty())
        arguments << QStringLiteral("--bind") << mBindAddress;
    mProcess.setProgram(QStringLiteral(VIREDA_JAVA_EXECUTABLE));
    mProcess.setArguments(arguments);
    // A data disk of 0 makes the data read-only and a positive size gives a small disk of that
    // many bytes; any other value leaves the folder as it is.
    if (mDataDisk == 0)
        mProcess.setChildProcessModifier(ReadOnlyMount::childModifier(mData.path()));
    else if (mDataDisk > 0)
        mProcess.setChildProcessModifier(SmallDisk::childModifier(mData.path(), mDataDisk));
    mProcess.start();
    if (!mProcess.waitForStarted()) {
        mError = mProcess.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (https://)?([0-9.]+):(\\d+)"));
    QByteArray output;
    QRegularExpressionMatch match;
    // Output is gathered across reads until the line appears, since it can arrive in pieces.
    while (!(match = listening.match(QString::fromUtf8(output))).hasMatch()) {
        if (!mProcess.waitForReadyRead(waitMs)) {
            // A service that ended says why on its error output.
            mProcess.waitForFinished(0);
            mError = QStringLiteral("the peer service named no address: ") + QString::fromUtf8(output)
                     + QString::fromUtf8(mProcess.readAllStandardOutput() + mProcess.readAllStandardError());
            return false;
        }
        output += mProcess.readAllStandardOutput();
    }
    mUrl = (match.captured(1).isEmpty() ? QStringLiteral("http://") : match.captured(1))
           + QStringLiteral("%1:%2").arg(reachedAt(match.captured(2)), match.captured(3));
    // The port read back is the one a later start, such as restart's, asks for again.
    mPort = match.captured(3).toInt();
    return true;
}

bool PeerServiceProcess::restart(int waitMs)
{
    stop();
    return start(waitMs);
}

void PeerServiceProcess::stop()
{
    // Stopping a service that is not running does nothing, so the destructor may call this after
    // stop.
    if (mProcess.state() == QProcess::NotRunning)
        return;
    mProcess.kill();
    mProcess.waitForFinished();
}

QString PeerServiceProcess::url() const
{
    return mUrl;
}

QString PeerServiceProcess::dataPath() const
{
    // While a small-disk service runs, its data folder is reached through SmallDisk::seenFrom with
    // the process id; otherwise the plain folder is used.
    if (mDataDisk > 0 && mProcess.state() != QProcess::NotRunning)
        return SmallDisk::seenFrom(mProcess.processId(), mData.path());
    return mData.path();
}

QString PeerServiceProcess::error() const
{
    return mError;
}
