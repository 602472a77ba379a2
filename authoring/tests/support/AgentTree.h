#pragma once

#include "AgentProcess.h"
#include "FullDisk.h"
#include "ScriptedNet.h"
#include "TestDatabase.h"
#include "TestTree.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A ready-to-run tree of its own for an agent of an authoring test, with the
// scripted network and a fresh database; the box log lies off the tree, so
// that it can be written when the disk is full.
struct AgentTree
{
    TestTree tree;
    QTemporaryDir logs;

    // scriptedSound: the scripted sound plug-in, else the real one.
    bool prepare(bool scriptedSound)
    {
        if (!tree.isValid() || !logs.isValid())
            return false;
        if (!tree.removePlugin(QStringLiteral("Managers"), QStringLiteral("Courier.so"))
            || !tree.addPlugin(QStringLiteral("shell/ScriptedNetManager.so"), QStringLiteral("Managers"),
                               QStringLiteral("Courier.so")))
            return false;
        if (scriptedSound
            && (!tree.removePlugin(QStringLiteral("Managers"), QStringLiteral("ZoAudio.so"))
                || !tree.addPlugin(QStringLiteral("Managers/ZoAudio.so"), QStringLiteral("Managers"))))
            return false;
        return TestDatabase::createFile(tree.filePath(QStringLiteral("vireda.db")))
               && ScriptedNet::writeScript(tree.filePath(QStringLiteral("netscript.ini")), {});
    }

    // An agent in the tree, with boxes logged and answered as closed; with
    // fullDisk the agent carries the full-disk library.
    AgentProcess agent(bool fullDisk) const
    {
        AgentProcess agent(tree, QString(), QStringLiteral("offscreen"));
        agent.setEnvironment(QStringLiteral("VIREDA_NET_SCRIPT"), tree.filePath(QStringLiteral("netscript.ini")));
        agent.setEnvironment(QStringLiteral("VIREDA_NET_LOG"), tree.filePath(QStringLiteral("netcalls.log")));
        agent.setEnvironment(QStringLiteral("VIREDA_MSGBOX_LOG"), boxLog());
        agent.setEnvironment(QStringLiteral("VIREDA_MSGBOX_ANSWERS"), QString());
        if (fullDisk)
            FullDisk::preload(agent);
        return agent;
    }

    QString boxLog() const { return logs.filePath(QStringLiteral("boxes.log")); }

    QStringList boxes() const
    {
        QFile file(boxLog());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }
};
