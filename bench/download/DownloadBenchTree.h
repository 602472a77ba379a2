#pragma once

#include "CourierOverFakeBridge.h"
#include "DownloadFailure.h"
#include "DownloadTransfer.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "TestDatabase.h"
#include "WizardTestTree.h"

#include <QDir>
#include <QEventLoop>
#include <QTextStream>

#include <functional>

// The tree of the download benchmarks: the real store and the real network
// manager over the fake bridge, a fresh database and a "Content" folder.
class DownloadBenchTree
{
public:
    // False, saying why on out, when something could not be set up.
    bool setUp(QTextStream& out)
    {
        if (!mTree.isValid() || !mCourier.install(mTree.tree())
            || !TestDatabase::createFile(mTree.tree().filePath(QStringLiteral("vireda.db")))) {
            out << "cannot set up the tree\n";
            return false;
        }
        mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
        mNet = CourierOverFakeBridge::manager();
        if (!mStore || !mNet) {
            out << "cannot load the store or the network manager\n";
            return false;
        }
        QDir().mkpath(QStringLiteral("Content"));
        return true;
    }

    ~DownloadBenchTree()
    {
        CourierOverFakeBridge::unload();
        delete PluginLocator::instance(PluginFiles::Storekeeper);
    }

    // Runs the transfer of exercise to its end; meanwhile runs once it has
    // started. The reason it failed, or None.
    static DownloadFailure download(DownloadTransfer& transfer, const ZoExercise& exercise,
                                    const std::function<void()>& meanwhile = {})
    {
        QEventLoop loop;
        DownloadFailure failure = DownloadFailure::None;
        QObject::connect(&transfer, &DownloadTransfer::failed, &loop, [&](DownloadFailure reason) {
            failure = reason;
            loop.quit();
        });
        QObject::connect(&transfer, &DownloadTransfer::completed, &loop, &QEventLoop::quit);
        transfer.startExercise(exercise);
        if (meanwhile)
            meanwhile();
        if (transfer.isRunning())
            loop.exec();
        return failure;
    }

    IDbManager* store() const { return mStore; }
    INetManager* net() const { return mNet; }
    CourierOverFakeBridge& courier() { return mCourier; }

private:
    WizardTestTree mTree;
    CourierOverFakeBridge mCourier;
    IDbManager* mStore = nullptr;
    INetManager* mNet = nullptr;
};
