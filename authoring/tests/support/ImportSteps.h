#pragma once

#include "ColumnWidget.h"
#include "ImportForm.h"

#include <QApplication>
#include <QInputDialog>
#include <QPair>
#include <QStringList>
#include <QTimer>

// Runs the import dialog that the next step opens as a user does: each
// column gets its type and language (an empty type leaves a fixed study term
// column alone), Import is clicked and the name prompt answered with name.
namespace ImportSteps {

using Column = QPair<QString, QString>;

inline void answerNamePrompt(ImportForm* form, const QString& name)
{
    QTimer::singleShot(0, form, [form, name] {
        QInputDialog* prompt = form->namePrompt();
        if (!prompt)
            return;
        prompt->setTextValue(name);
        prompt->accept();
    });
}

// Sets up the columns of the open import dialog form, clicks Import and
// answers the name prompt.
inline void answerImport(ImportForm* form, const QList<Column>& columns, const QString& name)
{
    const QList<ColumnWidget*> widgets = form->columns();
    for (int i = 0; i < columns.size() && i < widgets.size(); ++i) {
        ColumnWidget* column = widgets.at(i);
        if (!columns.at(i).first.isEmpty())
            column->cmbColumnType->setCurrentIndex(column->cmbColumnType->findText(columns.at(i).first));
        column->cmbLanguages->setCurrentIndex(column->cmbLanguages->findText(columns.at(i).second));
    }
    answerNamePrompt(form, name);
    form->btnImportClicked();
}

inline void answerNextImport(const QList<Column>& columns, const QString& name)
{
    QTimer::singleShot(0, [columns, name] {
        if (auto* form = qobject_cast<ImportForm*>(QApplication::activeModalWidget()))
            answerImport(form, columns, name);
    });
}

// The same for an import dialog that shows only after the window has
// answered a while (a long file is read first); gives up after tries turns
// of 10 ms.
inline void answerImportWhenShown(const QList<Column>& columns, const QString& name, int tries = 60000)
{
    QTimer::singleShot(10, [columns, name, tries] {
        if (auto* form = qobject_cast<ImportForm*>(QApplication::activeModalWidget()))
            answerImport(form, columns, name);
        else if (tries > 0)
            answerImportWhenShown(columns, name, tries - 1);
    });
}

} // namespace ImportSteps
