// RTF text into the renderer: laid out into a small image paragraph by paragraph, then as the title of a
// report previewed on small pages, so that the report's measuring, splitting and paging run on it too.
// Every pass must end, and the paragraph-by-paragraph pass must move on with every call.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Rtftext.h"
#include "project/Dbitem.h"
#include "project/Point.h"
#include "project/Projektdata.h"
#include "project/Section.h"
#include "results/Rtfprint.h"
#include "results/ui/Report.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>

namespace {
// A report without rows whose title is the input.
class TitleReport : public TBReport {
public:
    TitleReport(const QByteArray& title, QPagedPaintDevice* device)
        : TBReport({}, nullptr, QRect(QPoint(4, 4), QPoint(4, 4)), device) {
        ItemRtf->WriteBytes(title);
        ItemRtf->Seek(0);
    }
    int PrintPart(ReportPart part, QRect& rect) override {
        if (part == PartTitle) return ItemRtf->Remaining() > 0 ? PrintRtf(rect, *ItemRtf, true) : 0;
        return TBReport::PrintPart(part, rect);
    }
};

// The page device of the reports: 60 x 40 mm at 150 dots per inch. Only its geometry is used: a preview
// records its pages as pictures.
QPdfWriter& SmallPage() {
    static QPdfWriter* writer = [] {
        auto* w = new QPdfWriter(QStringLiteral("/dev/null"));
        w->setResolution(150);
        w->setPageSize(QPageSize(QSizeF(60, 40), QPageSize::Millimeter));
        return w;
    }();
    return *writer;
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    seed(QStringLiteral("styles"), "{\\pard\\plain\\f3\\fs24 \\tqr\\tx4000 " + RtfEscapedText(QStringLiteral("Fő {x}\\y")) +
                                       "\\tab 12\\par}{\\b\\super 2\\sub 3}\\u-3902?\\'f5\\par ");
    seed(QStringLiteral("footer"), "\\sb360\\f4\\fs20 \\tqr\\tx9000 " + RtfEscapedText(QStringLiteral("/home/ő/Minta.kvo")) +
                                       "\\tab 2026.12.26.\\par \\sb180\\f4\\fs16 Vistrel 1.0\\tab example.org\\par");
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    TProjektData data;
    if (data.LoadFromProject(store.get())) {
        QByteArray rtf;
        data.WriteRtf(rtf);
        seed(QStringLiteral("projectdata"), rtf + "\\par ");
    }
    bool point = false, section = false;
    for (const auto& item : Fuzz::LoadItems(*store)) {
        TPrintfStringStream rtf;
        if (auto* p = dynamic_cast<const TPointName*>(item.get()); p && !point) {
            p->WriteRtf(rtf);
            seed(QStringLiteral("point"), rtf.Data());
            point = true;
        } else if (auto* s = dynamic_cast<const TNormalSection*>(item.get()); s && !section) {
            s->WriteRtfTitle(rtf);
            seed(QStringLiteral("section"), rtf.Data());
            section = true;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::Bytes(data, size);
    {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TBPage page;
        page.Canvas = &painter;
        RTFPrint renderer;
        MemoryStream stream(input);
        QRect rect(0, 0, 200, 120);
        while (stream.Position() < stream.Size()) {
            const qint64 at = stream.Position();
            renderer.PrintRtf(page, rect, stream, true);
            if (stream.Position() <= at) {
                std::fprintf(stderr, "the renderer stopped at byte %lld of %lld\n", qlonglong(at), qlonglong(stream.Size()));
                std::abort();
            }
        }
    }
    PrintSettings.Title = QStringLiteral("Fuzz");
    TitleReport report(input, &SmallPage());
    report.Preview(nullptr);
    return 0;
}
