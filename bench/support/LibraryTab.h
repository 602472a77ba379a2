#pragma once

#include "IForm.h"
#include "PluginLocator.h"
#include "TestHost.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTextStream>

// The library tab made, filled for the signed-in user and shown in host as
// the main window shows it; null after a message when it does not load or
// show.
inline IForm* showLibraryTab(TestHost& host, QTextStream& out)
{
    auto* form = PluginLocator::load<IForm>(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    if (!form) {
        out << "the library tab does not load\n";
        return nullptr;
    }
    host.resize(1200, 800);
    form->setMainWindow(&host);
    host.setCentralWidget(form->widget());
    form->init();
    form->retranslateView();
    form->updateViewLists();
    form->refreshData();
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        out << "the library tab is not shown\n";
        return nullptr;
    }
    return form;
}

// Waits, the window's loop running, until the table lists rows (the store
// lists them once it has read them); false after a minute.
inline bool waitForListing(QTableView* table, int rows)
{
    QElapsedTimer waited;
    waited.start();
    while ((!table->model() || table->model()->rowCount() != rows) && waited.elapsed() < 60000)
        QTest::qWait(10);
    return table->model() && table->model()->rowCount() == rows;
}
