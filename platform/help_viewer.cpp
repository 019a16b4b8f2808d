// The help viewer over a text browser that reads its pages from the embedded resources only, so a
// link can never reach a file or a network address.
#include "platform/help_viewer.h"

#include "resources/resource_files.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Keeps at most one help window, held by a guarded pointer that turns null when the window is
// destroyed, so the functions below test it before use. A page is looked up among the embedded
// resources before it becomes the browser's source. The browser then fetches the page and what it
// refers to through loadResource, which reduces each URL with PageOf.
constexpr const char* HelpFolder = "help/";

std::string PageOf(const QUrl& Url)
{
    // Only plain relative page names are pages of ours.
    if (!Url.scheme().isEmpty() || !Url.host().isEmpty())
        return {};
    // path() leaves out a fragment, so "/topic1.html#a" ends up as "topic1.html".
    std::string Path = Url.path().toStdString();
    while (!Path.empty() && Path.front() == '/')
        Path.erase(0, 1);
    if (Path.find("..") != std::string::npos)
        return {};
    return Path;
}

class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser()
    {
        setOpenLinks(true);
        setOpenExternalLinks(false);
        setWindowTitle("KDX Help");
        resize(640, 520);
    }
    QVariant loadResource(int Type, const QUrl& Name) override
    {
        std::string Page = PageOf(Name);
        if (Page.empty() || !HasHelpPage(Page))
            return {};
        std::string_view Text = ResourceFileText(std::string(HelpFolder) + Page);
        // The text document takes markup and style sheets as text; other kinds, such as pictures,
        // go out as raw bytes for it to decode.
        if (Type == QTextDocument::HtmlResource || Type == QTextDocument::StyleSheetResource)
            return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
        return QByteArray(Text.data(), static_cast<qsizetype>(Text.size()));
    }
};

QPointer<HelpBrowser> Viewer;

} // namespace

bool HasHelpPage(const std::string& Page)
{
    return !Page.empty() && HasResourceFile(std::string(HelpFolder) + Page);
}

bool ShowHelpPage(const std::string& Page)
{
    if (!HasHelpPage(Page))
        return false;
    if (!Viewer) {
        Viewer = new HelpBrowser;
        // Closing the window destroys it, which clears Viewer; the next call then builds a new
        // one.
        Viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    Viewer->setSource(QUrl(QString::fromStdString(Page)));
    Viewer->show();
    Viewer->raise();
    Viewer->activateWindow();
    return true;
}

void CloseHelpViewer()
{
    if (Viewer)
        delete Viewer.data();
}

bool IsHelpViewerShown()
{
    return Viewer && Viewer->isVisible();
}

std::string GetHelpViewerPage()
{
    return Viewer ? PageOf(Viewer->source()) : std::string();
}

std::string GetHelpViewerTitle()
{
    return Viewer ? Viewer->documentTitle().toStdString() : std::string();
}

bool FollowHelpLink(const std::string& Target)
{
    if (!Viewer || !HasHelpPage(PageOf(QUrl(QString::fromStdString(Target)))))
        return false;
    // The whole target is passed on, not the reduced page name, so that a fragment can still
    // scroll to its place.
    Viewer->setSource(QUrl(QString::fromStdString(Target)));
    return true;
}
