// TListHeader: the painted multi-line column header of a table, coupled to a TListViewWithHeader below it.
//
// How to make a table (see also TListTable in Listviewwithheader.h, which builds the three parts at once):
//
//     auto* table = new TListTable(this);                       // header above, list view below
//     table->Header()->SetRegistryName("SectionList");          // the user's stored layout
//     table->Header()->SetFormatName("SectionItemsTitle");      // the built-in template (loads it)
//     table->Header()->LoadFromRegistry("Pelmarindax");         // applies the layout, builds the columns
//     table->View()->RowModel()->SetSource(&mySource);          // a TListRowSource (Listrowmodel.h)
//     table->View()->RowModel()->Refill();                      // or AppendRow / SetRows by hand
//
// Rows hold one text per shown column in display order: fill them with DBItem::FillListItem or by walking
// Format()->GetColumn(p) for p = 0..ColumnCount-1 and skipping hidden columns, switching on the column ID.
// A left click on the header (and its popup's first entry) emits clicked(); TListTable connects it to the
// column dialog, after which the view refills from its source. The popup's second entry copies the whole
// table to the clipboard (RTF, tab text, spreadsheet). Find a selected row's object by
// RowModel()->Key(row). The header follows the view's horizontal scrolling by itself.
//
// The header's height is line height x title rows + external leading + 4 of its font; a column is Width x
// the font's average character width pixels wide, in the header and in the view alike.
#pragma once
#include <QString>
#include <QWidget>
#include <memory>

class QMenu;
class Registry;
class TListHeaderFormat;
class TListViewWithHeader;

class TListHeader : public QWidget {
    Q_OBJECT
public:
    explicit TListHeader(QWidget* parent = nullptr);
    ~TListHeader() override;

    // Factor by which FormScaling scales dialogs, and whether ReadMaximalization makes fixed dialogs
    // resizable; the program keeps both at their initial values (1.0, false).
    static float FScaling;
    static bool FSizeableDialogs;

    QString FormatName() const { return formatName_; }
    // Clears the format and loads the template of that name, then recomputes the height.
    void SetFormatName(const QString& name);
    QString RegistryName() const { return registryName_; }
    void SetRegistryName(const QString& name) { registryName_ = name; }
    QString ProgramKey() const { return programKey_; }
    // Applies the user's stored layout (program key, RegistryName) and rebuilds the list's columns.
    void LoadFromRegistry(const QString& programKey);
    // After a change of the interface language: the template and the stored layout are loaded again, so
    // that the column titles are those of the new language (the list's rows are removed; the caller fills
    // them). False, doing nothing, while the language is the one the titles were made in.
    bool FollowLanguage();

    TListHeaderFormat* Format() { return format_.get(); }
    const TListHeaderFormat* Format() const { return format_.get(); }
    TListViewWithHeader* List() const { return list_; }
    // Couples the list view (not owned) and builds its columns.
    void SetList(TListViewWithHeader* list);
    // Gives the list view one column per shown column, in display order, with the format's widths.
    void SetListColumns();

    // Pixels by which the list is scrolled to the left.
    void SetScrollPos(int offset);
    int ScrollPos() const { return scrollOffset_; }
    // Recomputes the font metrics and the height.
    void StyleChanged();
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    int ExternalLeading() const { return externalLeading_; }
    // The pixel width of a column of that width in characters.
    int ColumnPixels(int widthInChars) const { return widthInChars * charWidth_; }

    // Runs the column dialog on the format; on OK the list's rows are removed, its columns rebuilt and the
    // scroll position reset (the caller refills the rows). True on OK.
    bool ChangeColumnsPropertis();
    QMenu* PopupMenu() const { return popup_; }

    // The text without a leading colour mark ("\red", "\green" or "\blue"; only one is removed).
    static QString ColoredStringWithoutColor(const QString& text);
    // Opens (creating) Software, Tarvoni and key one below the other; true when all three opened.
    static bool OpenProgramRegKey(Registry& registry, const QString& key);
    // A dialog's stored maximised state and placement under the program key; a placement that lies off the
    // desktop is not applied. Then FormScaling.
    static void ReadMaximalization(QWidget* form, const QString& key);
    static void WriteMaximalization(QWidget* form, const QString& key);
    // Scales a dialog's size, font and controls by FScaling (nothing at 1.0).
    static void FormScaling(QWidget* form);

public slots:
    // The popup's entries: the first emits clicked(), the second copies the table to the clipboard.
    void ResizeTitleAction();
    void ExportTableAction();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int scrollOffset_ = 0;
    QString formatName_;
    QString language_;  // the interface language the titles were made in
    QString programKey_;
    QString registryName_;
    int lineHeight_ = 0;
    int charWidth_ = 0;
    int externalLeading_ = 0;
    std::unique_ptr<TListHeaderFormat> format_;
    TListViewWithHeader* list_ = nullptr;
    QMenu* popup_ = nullptr;
};
