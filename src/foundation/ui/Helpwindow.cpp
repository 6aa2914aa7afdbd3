// The help window (see the header).
#include "foundation/ui/Helpwindow.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QPointer<THelpWindow>& Instance() {
    static QPointer<THelpWindow> window;
    return window;
}

// Whether file lies inside the help folder (pages link only among themselves and to the style sheet).
bool InsideHelpFolder(const QString& file) {
    const QString folder = QDir::cleanPath(QFileInfo(HelpFolder()).absoluteFilePath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath()).startsWith(folder);
}

QString StyleSheet() {
    QFile css(QDir(HelpFolder()).filePath(QStringLiteral("help.css")));
    return css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString();
}
}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    BackButton = NamedButton(this, "BackButton", QString());
    ForwardButton = NamedButton(this, "ForwardButton", QString());
    ContentsButton = NamedButton(this, "ContentsButton", QString());
    for (QPushButton* b : {BackButton, ForwardButton, ContentsButton}) row->addWidget(b);
    row->addStretch();
    layout->addLayout(row);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Links are followed here, so that none leaves the help folder or starts another program.
    Browser->setOpenLinks(false);
    Browser->document()->setDefaultStyleSheet(StyleSheet());
    layout->addWidget(Browser, 1);
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(ContentsButton, &QPushButton::clicked, this, [this] {
        const QString contents = HelpPageFor(0);
        if (!contents.isEmpty()) ShowPage(contents);
    });
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpWindow::FollowLink);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] { Retranslate(); });
    resize(760, 620);
    Retranslate();
}

THelpWindow* THelpWindow::Current() { return Instance(); }

THelpWindow* THelpWindow::Open() {
    // The owner: the running modal dialog, else the active window (the main window), so that the help
    // closes with the program; the help window itself keeps the owner it has.
    QWidget* owner = QApplication::activeModalWidget();
    QPointer<THelpWindow>& window = Instance();
    if (!owner) {
        QWidget* active = QApplication::activeWindow();
        owner = window && active == window.data() ? window->parentWidget() : active;
    }
    if (window && window->parentWidget() != owner) window->setParent(owner, Qt::Window);
    if (!window) {
        window = new THelpWindow(owner);
        ReadFormPlacement(window);
    }
    return window;
}

void THelpWindow::ShowPage(const QString& page) {
    Browser->setSource(QUrl::fromLocalFile(page));
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void THelpWindow::FollowLanguage() {
    // The page of the same name among the pages of the help file now in force (the other language's).
    const QString contents = HelpPageFor(0);
    if (contents.isEmpty()) return;
    const QFileInfo same(QFileInfo(contents).dir(), QFileInfo(PageFile()).fileName());
    const QString page = same.isFile() ? same.absoluteFilePath() : contents;
    if (page != PageFile()) Browser->setSource(QUrl::fromLocalFile(page));
    Retranslate();
}

QString THelpWindow::PageFile() const { return Browser->source().toLocalFile(); }

void THelpWindow::Retranslate() {
    BackButton->setText(LangText(QStringLiteral("IDS_HELPBACK")));
    ForwardButton->setText(LangText(QStringLiteral("IDS_HELPFORWARD")));
    ContentsButton->setText(LangText(QStringLiteral("IDS_HELPCONTENTS")));
    const QString title = Browser->documentTitle();
    const QString caption = LangText(QStringLiteral("IDS_HELPWINDOW"));
    setWindowTitle(title.isEmpty() ? caption : caption + QStringLiteral(" – ") + title);
}

void THelpWindow::FollowLink(const QUrl& url) {
    // A link within the page or to another page of the help folder is shown here; web pages go to the
    // desktop's browser; anything else is refused.
    const QUrl target = Browser->source().resolved(url);
    if (target.isLocalFile()) {
        if (InsideHelpFolder(target.toLocalFile()) && QFileInfo(target.toLocalFile()).isFile()) Browser->setSource(target);
        return;
    }
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(target);
}

void THelpWindow::closeEvent(QCloseEvent* event) {
    WriteFormPlacement(this);
    QWidget::closeEvent(event);
}

void THelpWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(event);
}
