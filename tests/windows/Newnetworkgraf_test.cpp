// The graph view list: the buttons follow the selection and keep an open view from being renamed or deleted;
// views are created with the default settings, copied with their labels, renamed and deleted on yes only.
#include "windows/Newnetworkgraf.h"

#include "app/Apptest.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "results/Grafviewinfo.h"
#include "windows/Newgroup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests the list of saved graph views on a real project store. The fixture stores two views, each
// with one label and an enlargement of 2, and treats Emelet as open through the isOpen callback
// given to the form. Creating and renaming open a second, modal name dialog, which EnterName
// answers in advance, while deleting asks through a scripted message box. The tests then compare
// the form's list with the records read back by Stored.
class GrafViewList : public ::testing::Test {
protected:
    void SetUp() override {
        languages.SetTextForTest("IDS_ITEMNAMEEXIST", "item exists");
        languages.SetTextForTest("IDS_WANTITEMDELETE", "delete %s?");
        store = std::make_unique<TDataModuleForm>(dir.path(), "views.kvo", true);
        for (const char* name : {"Földszint", "Emelet"}) {
            store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QString::fromUtf8(name));
            TGrafViewInfo view;
            view.MetafileName = QStringLiteral("alaprajz.emf");
            view.Enlargement = 2.0f;
            TPictItem label;
            label.ID = QString::fromUtf8(name);
            view.AddLabel(label);
            // SaveToProject gets no name: it writes into the record the store stands on, which
            // CreateTableItem has just made.
            EXPECT_TRUE(view.SaveToProject(store.get()));
        }
    }
    // Reads a view back from the project. FindTable has to come first, because LoadFromProject
    // takes no name and reads the record found by it.
    TGrafViewInfo Stored(const QString& name) {
        TGrafViewInfo view;
        EXPECT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name)) << name.toStdString();
        view.LoadFromProject(store.get());
        return view;
    }
    // Gives the names in the order of the rows, so the tests can check order and contents
    // together.
    QStringList Listed(const TNewNetworkGrafForm& form) const {
        QStringList names;
        for (int i = 0; i < form.ViewNames->count(); ++i) names << form.ViewNames->item(i)->text();
        return names;
    }
    // Answers the name dialog with name.
    static void EnterName(const QString& name) {
        // Call this before the click that opens the name dialog. The callback runs after EnterName
        // has returned, so it keeps its own copy of name.
        WhenModal([name](QWidget* w) {
            auto* d = qobject_cast<TNewGroupForm*>(w);
            ASSERT_NE(d, nullptr);
            d->Name->setText(name);
            d->OKClick();
        });
    }

    TVQLanguages languages;
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    ScriptedMessageBoxes boxes;
    QString open = QStringLiteral("Emelet");
    // Compares with the open member at the moment of the call, so a test could change which view
    // counts as open.
    std::function<bool(const QString&)> isOpen = [this](const QString& n) { return n == open; };
};

TEST_F(GrafViewList, ButtonsFollowTheSelectionAndGuardAnOpenView) {
    TNewNetworkGrafForm form(nullptr, store.get(), isOpen);
    ASSERT_EQ(Listed(form), QStringList({QStringLiteral("Emelet"), QStringLiteral("Földszint")}));  // store order
    // The first row is selected from the start. It is the open view, which may be shown and copied
    // but neither renamed nor deleted.
    EXPECT_EQ(form.SelectedName(), QStringLiteral("Emelet"));
    EXPECT_TRUE(form.OK->isEnabled());
    EXPECT_TRUE(form.CopyButton->isEnabled());
    EXPECT_FALSE(form.RenameButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    form.ViewNames->setCurrentRow(1);
    EXPECT_TRUE(form.RenameButton->isEnabled());
    EXPECT_TRUE(form.DeleteButton->isEnabled());
    form.ViewNames->setCurrentRow(0);
    form.DeleteButtonClick();  // refused even when called directly
    // The open view is refused before the delete question, so no box appears.
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Emelet")));

    TDataModuleForm empty(dir.path(), "empty.kvo", true);
    TNewNetworkGrafForm none(nullptr, &empty, isOpen);
    EXPECT_EQ(none.ViewNames->count(), 0);
    EXPECT_TRUE(none.NewButton->isEnabled());
    // Without any view there is no selection, and New is the one button left to use.
    for (QPushButton* b : {none.OK, none.CopyButton, none.RenameButton, none.DeleteButton}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(GrafViewList, NewAndCopiedViewsOpen) {
    {
        TNewNetworkGrafForm form(nullptr, store.get(), isOpen);
        EnterName(QStringLiteral("Tető"));
        form.NewButtonClick();
        // Creating a view also chooses it: the dialog closes as accepted, with the new name as the
        // selected one.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.SelectedName(), QStringLiteral("Tető"));
        const TGrafViewInfo created = Stored(QStringLiteral("Tető"));
        EXPECT_EQ(created.LabelCount(), 0);
        // The fixture's views have 2, so 1 shows that the new view was not made from one of them.
        EXPECT_FLOAT_EQ(created.Enlargement, 1.0f);
        // The record holds the default view, not an empty blob.
        EXPECT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Tető")));
        MyMemoryStream blob;
        // ReadTable takes no name either and reads the record that FindTable has just made
        // current.
        store->ReadTable(blob);
        EXPECT_GT(blob.Size(), 0);
    }
    TNewNetworkGrafForm form(nullptr, store.get(), isOpen);
    // Selected by name, because the view added above may have moved the rows.
    form.ViewNames->setCurrentItem(form.ViewNames->findItems(QStringLiteral("Földszint"), Qt::MatchExactly).first());
    EnterName(QStringLiteral("Földszint 2"));
    form.CopyButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedName(), QStringLiteral("Földszint 2"));
    const TGrafViewInfo copy = Stored(QStringLiteral("Földszint 2")), source = Stored(QStringLiteral("Földszint"));
    // The label keeps its ID "Földszint" in the copy; only the record gets the new name.
    EXPECT_EQ(copy.Labels(), source.Labels());
    EXPECT_EQ(copy.MetafileName, QStringLiteral("alaprajz.emf"));
    EXPECT_FLOAT_EQ(copy.Enlargement, 2.0f);
}

TEST_F(GrafViewList, RenameAndDeleteOnYesOnly) {
    TNewNetworkGrafForm form(nullptr, store.get(), isOpen);
    form.ViewNames->setCurrentRow(1);  // Földszint
    EnterName(QStringLiteral("Alagsor"));
    form.RenameButtonClick();
    // Renaming leaves the dialog open and the view in its place: Alagsor stays second although it
    // comes before Emelet in the alphabet.
    EXPECT_EQ(Listed(form), QStringList({QStringLiteral("Emelet"), QStringLiteral("Alagsor")}));
    // The one label shows that the contents came along; a default view would have none.
    EXPECT_EQ(Stored(QStringLiteral("Alagsor")).LabelCount(), 1);
    EXPECT_FALSE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Földszint")));

    boxes.Answer(MessageBoxResult::No);
    form.DeleteButtonClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // The question carries the new name, so the renamed view is still the selected one.
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("delete Alagsor?"));
    EXPECT_EQ(boxes.Messages()[0].flags, 292);
    // After No the list must be unchanged; the same call is then repeated with Yes.
    EXPECT_EQ(form.ViewNames->count(), 2);
    boxes.Answer(MessageBoxResult::Yes);
    form.DeleteButtonClick();
    EXPECT_EQ(Listed(form), QStringList({QStringLiteral("Emelet")}));
    EXPECT_FALSE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Alagsor")));
    EXPECT_FALSE(form.DeleteButton->isEnabled());  // the open view is selected now
}

}  // namespace
