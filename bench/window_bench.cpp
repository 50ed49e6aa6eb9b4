// One frame of the drawing window, offscreen: the view of a drawing that holds 100 placed
// couplings with the preview of the largest coupling of the catalogue over it, painted into an
// image of the view's size. Also its parts: the preview's display primitives (one sample of a
// drag), and the picture of the drawing (read again only when the drawing changed).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "host/batch_api.h"
#include "picture/sink.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/frontend.h"
#include "platform/gi/color_palette.h"
#include "platform/rx/application.h"
#include "window/qt_picture.h"

namespace {

const std::string kPlugin = std::string(MORVEK_RUNTIME_DIR) + "/ZTMorvek.so";
constexpr const char* kLargest = "OC68CS";  // the largest size of the catalogue, clamp and set screw

// A drawing's model space, open as asked.
AcDbBlockTableRecord* modelSpace(AcDbDatabase& db, AcDb::OpenMode mode) {
    AcDbBlockTable* bt = nullptr;
    db.getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, mode);
    bt->close();
    return ms;
}

std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase& db) {
    AcDbBlockTableRecord* ms = modelSpace(db, AcDb::kForRead);
    auto ids = ms->entityIds();
    ms->close();
    return ids;
}

struct Fixture {
    mvk::SilentFrontEnd quiet;
    AcApDocument* drawing = nullptr;
    AcApDocument* single = nullptr;
    mvk::picture::Styles styles;
    std::vector<AcDbObjectId> largest;
    QImage image{1280, 720, QImage::Format_RGB32};

    Fixture() {
        mvk::setEditorFrontEnd(&quiet);
        acdbHostApplicationServices()->setSupportPath({MORVEK_RUNTIME_DIR});
        drawing = acDocManager->newDocument();
        if (!acrxDynamicLinker->loadApp(kPlugin))
            throw std::runtime_error("can't load " + kPlugin);
        auto draw =
            reinterpret_cast<ZTDrawSpecFunction>(acrxDynamicLinker->getSymbolAddress(kPlugin, "ztDrawSpec"));
        // 100 couplings of several types and sizes on a 10 x 10 grid.
        const char* specs[] = {"HC16C3-6", "HC25CS6-8", "JC32C", "JC48CS", "OC68CS"};
        std::size_t before = 0;
        for (int i = 0; i < 100; ++i) {
            ZTDrawRequest r{};
            r.spec = specs[i % 5];
            r.view = i % 3;
            if (draw(&r) != 0)
                throw std::runtime_error(std::string("can't draw ") + r.spec);
            auto ids = modelSpaceIds(*drawing->database());
            AcGeMatrix3d move =
                AcGeMatrix3d::translation(AcGeVector3d(200.0 * (i % 10), 200.0 * (i / 10), 0));
            for (std::size_t k = before; k < ids.size(); ++k) {
                AcDbEntity* e = nullptr;
                if (acdbOpenAcDbEntity(e, ids[k], AcDb::kForWrite) == Acad::eOk) {
                    e->transformBy(move);
                    e->close();
                }
            }
            before = ids.size();
        }
        single = acDocManager->newDocument();
        ZTDrawRequest r{};
        r.spec = kLargest;
        if (draw(&r) != 0)
            throw std::runtime_error("can't draw the largest coupling");
        largest = modelSpaceIds(*single->database());
        styles = mvk::picture::Styles::of(*single->database());
    }

    // One sample of the drag: the dragged coupling drawn through its transformation.
    mvk::picture::Picture preview(const AcGePoint2d& at) {
        mvk::picture::Picture pic;
        pic.background = mvk::gi::kBlackBackground;
        mvk::picture::PictureSink sink(pic, styles);
        sink.pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(at.x, at.y, 0)));
        for (AcDbObjectId id : largest) {
            AcDbEntity* e = nullptr;
            if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
                continue;
            sink.drawEntity(*e);
            e->close();
        }
        sink.popModelTransform();
        return pic;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The view's frames over the drawing of 100 couplings: the drawing's picture, the view that
// shows it whole, and one frame painted as the view paints it (the drawing from its image, the
// preview over it).
struct Frames {
    Fixture& f = fixture();
    mvk::picture::Picture pic =
        mvk::picture::drawingPicture(*f.drawing->database(), mvk::gi::kBlackBackground);
    mvk::qt::ViewTransform view = mvk::qt::ViewTransform::fit(pic, f.image.width(), f.image.height());
    mvk::qt::FrameRenderer renderer;

    void paint(const mvk::qt::ViewTransform& at, const mvk::picture::Picture& preview) {
        QPainter painter(&f.image);
        renderer.render(painter, f.image.size(), pic, 1, at, &preview);
        painter.end();
        benchmark::DoNotOptimize(f.image.constBits());
    }
};

void BM_Frame(benchmark::State& state) {
    Frames frames;
    int i = 0;
    for (auto _ : state) {
        // The cursor moves: the preview is drawn anew.
        frames.paint(frames.view, frames.f.preview({900.0 + (i++ % 50), 900.0}));
    }
    state.counters["primitives"] = static_cast<double>(frames.pic.items.size());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// A frame after a regeneration (or a zoom beyond a factor of two): all of the drawing's
// primitives are cut into strokes again and painted anew.
void BM_FrameAfterRedraw(benchmark::State& state) {
    Frames frames;
    const mvk::picture::Picture preview = frames.f.preview({900.0, 900.0});
    for (auto _ : state) {
        frames.renderer.invalidate();
        frames.paint(frames.view, preview);
    }
}
BENCHMARK(BM_FrameAfterRedraw)->Unit(benchmark::kMillisecond);

// A frame after one entity of the drawing changed (a line moved, back and forth), as the window
// makes it: the drawing read again, where only the changed entity draws itself anew, and the
// frame painted from the strokes, where only its strokes are cut again.
void BM_FrameAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    AcDbDatabase& db = *f.drawing->database();
    AcDbObjectId moved;
    for (AcDbObjectId id : modelSpaceIds(db)) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        const bool line = AcDbLine::cast(e) != nullptr;
        e->close();
        if (line) {
            moved = id;
            break;
        }
    }
    mvk::picture::LivePicture live;
    live.read(&db, mvk::gi::kBlackBackground, false);
    const auto view = mvk::qt::ViewTransform::fit(live.picture(), f.image.width(), f.image.height());
    const mvk::picture::Picture preview = f.preview({900.0, 900.0});
    mvk::qt::FrameRenderer renderer;
    long version = 1;
    {
        QPainter painter(&f.image);
        renderer.render(painter, f.image.size(), live.picture(), version, view, &preview);
    }
    int i = 0;
    for (auto _ : state) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, moved, AcDb::kForWrite) == Acad::eOk) {
            e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(i++ % 2 ? -5.0 : 5.0, 0, 0)));
            e->close();
        }
        live.read(&db, mvk::gi::kBlackBackground, false);
        QPainter painter(&f.image);
        renderer.render(painter, f.image.size(), live.picture(), ++version, view, &preview);
        painter.end();
        benchmark::DoNotOptimize(f.image.constBits());
    }
    state.counters["primitives"] = static_cast<double>(live.picture().items.size());
}
BENCHMARK(BM_FrameAfterOneChange)->Unit(benchmark::kMillisecond);

// A frame of a zoom by one wheel step (1.25), in and out again: the strokes stand, the drawing
// is painted anew.
void BM_FrameAfterZoom(benchmark::State& state) {
    Frames frames;
    const mvk::picture::Picture preview = frames.f.preview({900.0, 900.0});
    // A scale in the middle of its factor-of-two band, so that both steps keep the strokes.
    auto view = frames.view;
    view.scale = 0.5 / std::exp2(std::floor(std::log2(0.5 / view.scale)) + 0.6);
    int i = 0;
    for (auto _ : state) {
        auto v = view;
        if (i++ % 2)
            v.scale *= 1.25;
        frames.paint(v, preview);
    }
}
BENCHMARK(BM_FrameAfterZoom)->Unit(benchmark::kMillisecond);

// A frame of a pan by the mouse: 7 pixels right and 3 down at each move, back and forth.
void BM_FrameAfterPan(benchmark::State& state) {
    Frames frames;
    const mvk::picture::Picture preview = frames.f.preview({900.0, 900.0});
    auto view = frames.view;
    int i = 0;
    for (auto _ : state) {
        const int step = (i++ / 40) % 2 ? -1 : 1;
        view.left -= step * 7 / view.scale;
        view.top += step * 3 / view.scale;
        frames.paint(view, preview);
    }
}
BENCHMARK(BM_FrameAfterPan)->Unit(benchmark::kMillisecond);

void BM_PreviewSample(benchmark::State& state) {
    Fixture& f = fixture();
    int i = 0;
    for (auto _ : state) {
        auto preview = f.preview({900.0 + (i++ % 50), 900.0});
        benchmark::DoNotOptimize(preview.items.data());
    }
}
BENCHMARK(BM_PreviewSample)->Unit(benchmark::kMicrosecond);

void BM_PaintPreviewOnly(benchmark::State& state) {
    Frames frames;
    const mvk::picture::Picture preview = frames.f.preview({900.0, 900.0});
    for (auto _ : state) {
        QPainter painter(&frames.f.image);
        mvk::qt::paintPicture(painter, preview, frames.view, 0);  // hairlines, as a frame paints it
        painter.end();
        benchmark::DoNotOptimize(frames.f.image.constBits());
    }
}
BENCHMARK(BM_PaintPreviewOnly)->Unit(benchmark::kMicrosecond);

// A new drawing of the host's (started with the fixture).
AcApDocument* newDrawing() {
    fixture();  // the host and its front end
    return acDocManager->newDocument();
}

// An opened drawing of many entities, as another program's drawing may be: lines, circles, arcs,
// polylines with a bulge and texts, spread over a square (about 10 units an entity a side).
struct BigDrawing {
    AcApDocument* doc = nullptr;
    mvk::picture::Picture pic;
    QImage image{1280, 720, QImage::Format_RGB32};
    mvk::qt::ViewTransform whole;

    explicit BigDrawing(int count) {
        doc = newDrawing();
        AcDbDatabase& db = *doc->database();
        AcDbBlockTableRecord* ms = modelSpace(db, AcDb::kForWrite);
        const int side = static_cast<int>(std::ceil(std::sqrt(count)));
        for (int i = 0; i < count; ++i) {
            const double x = 10.0 * (i % side), y = 10.0 * (i / side);
            AcDbEntity* e = nullptr;
            switch (i % 10) {
                case 5:
                    e = new AcDbCircle({x, y, 0}, {0, 0, 1}, 1 + i % 4);
                    break;
                case 6:
                    e = new AcDbArc({x, y, 0}, 3, 0.2, 3.5);
                    break;
                case 7: {
                    auto* p = new AcDbPolyline(3);
                    p->addVertexAt(0, {x, y}, 0.5);
                    p->addVertexAt(1, {x + 5, y});
                    p->addVertexAt(2, {x + 5, y + 3});
                    e = p;
                    break;
                }
                case 8:
                    e = new AcDbText({x, y, 0}, "T", AcDbObjectId::kNull, 2.5, 0);
                    break;
                default:
                    e = new AcDbLine({x, y, 0}, {x + 7, y + 3 + i % 3, 0});
            }
            e->setColorIndex(static_cast<unsigned short>(1 + i % 7));
            AcDbObjectId id;
            ms->appendAcDbEntity(id, e);
            e->close();
        }
        ms->close();
        pic = mvk::picture::drawingPicture(db, mvk::gi::kBlackBackground);
        whole = mvk::qt::ViewTransform::fit(pic, image.width(), image.height());
    }
    void paint(mvk::qt::FrameRenderer& renderer, const mvk::qt::ViewTransform& at) {
        QPainter painter(&image);
        renderer.render(painter, image.size(), pic, 1, at, nullptr);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
};

BigDrawing& bigDrawing(int count) {
    static std::map<int, std::unique_ptr<BigDrawing>> drawings;
    auto& d = drawings[count];
    if (!d)
        d = std::make_unique<BigDrawing>(count);
    return *d;
}

// The view of the big drawing: the whole of it (arg 1: 0), or a part of it 30 times closer (1).
mvk::qt::ViewTransform bigView(const BigDrawing& d, bool close) {
    mvk::qt::ViewTransform v = d.whole;
    // In the middle of its factor-of-two band, so that a zoom step keeps the strokes.
    v.scale = 0.5 / std::exp2(std::floor(std::log2(0.5 / v.scale)) + 0.6);
    if (close)
        v.zoomAbout(d.image.width() / 2.0, d.image.height() / 2.0, 32.0);
    return v;
}

void BM_BigDrawingFrameAfterRedraw(benchmark::State& state) {
    BigDrawing& d = bigDrawing(static_cast<int>(state.range(0)));
    const mvk::qt::ViewTransform view = bigView(d, state.range(1) != 0);
    mvk::qt::FrameRenderer renderer;
    for (auto _ : state) {
        renderer.invalidate();
        d.paint(renderer, view);
    }
    state.counters["entities"] = static_cast<double>(state.range(0));
}

// Frames zoomed in by `factor` and back by turns, about the middle of the view.
void zoomFrames(benchmark::State& state, BigDrawing& d, double factor) {
    const mvk::qt::ViewTransform view = bigView(d, state.range(1) != 0);
    mvk::qt::FrameRenderer renderer;
    d.paint(renderer, view);
    // The frames zoomed in and those zoomed out again, apart: they cost differently.
    double seconds[2] = {0, 0};
    int i = 0;
    for (auto _ : state) {
        auto v = view;
        const int in = i++ % 2;
        if (in)
            v.zoomAbout(d.image.width() / 2.0, d.image.height() / 2.0, factor);
        const auto start = std::chrono::steady_clock::now();
        d.paint(renderer, v);
        seconds[in] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["in_ms"] = 1e3 * seconds[1] / std::max(1.0, std::floor(frames / 2));
    state.counters["out_ms"] = 1e3 * seconds[0] / std::max(1.0, std::ceil(frames / 2));
}

void BM_BigDrawingFrameAfterZoom(benchmark::State& state) {
    zoomFrames(state, bigDrawing(static_cast<int>(state.range(0))), 1.25);
}

// A zoom step past the strokes' band (2.5 times, in and out by turns): the curves are cut again,
// lines and texts kept. The picture has a lineage, as the window's live picture has.
void BM_BigDrawingFrameAfterZoomStep(benchmark::State& state) {
    BigDrawing& d = bigDrawing(static_cast<int>(state.range(0)));
    d.pic.lineage = 1;
    zoomFrames(state, d, 2.5);
    d.pic.lineage = 0;
}

void BM_BigDrawingFrameAfterPan(benchmark::State& state) {
    BigDrawing& d = bigDrawing(static_cast<int>(state.range(0)));
    auto view = bigView(d, state.range(1) != 0);
    mvk::qt::FrameRenderer renderer;
    d.paint(renderer, view);
    int i = 0;
    for (auto _ : state) {
        const int step = (i++ / 40) % 2 ? -1 : 1;
        view.panBy(7 * step, 3 * step);
        d.paint(renderer, view);
    }
}

void BigDrawingArgs(benchmark::internal::Benchmark* b) {
    for (int count : {100000, 1000000})
        for (int close : {0, 1})
            b->Args({count, close});
    b->ArgNames({"entities", "close"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BigDrawingFrameAfterRedraw)->Apply(BigDrawingArgs);
BENCHMARK(BM_BigDrawingFrameAfterZoom)->Apply(BigDrawingArgs);
BENCHMARK(BM_BigDrawingFrameAfterPan)->Apply(BigDrawingArgs);
BENCHMARK(BM_BigDrawingFrameAfterZoomStep)->Apply(BigDrawingArgs);

// A drawing of many hatched parts, either
// - 1,000 sections through a part, 40 x 16 units, in the crossed lining at a tenth of its size as
//   the couplings' sections are, 50 units apart: seen whole the lines would lie a fifth of a
//   pixel apart (a grey blur), 32 times closer some 6; or
// - 10,000 rings (a section through a sleeve, 8 units across) in the general section lining at
//   half its size, 10 units apart: seen whole the lines would lie about a pixel apart (a few
//   lines a ring), 32 times closer some 33.
struct HatchedDrawing {
    AcApDocument* doc = nullptr;
    mvk::picture::Picture pic;
    QImage image{1280, 720, QImage::Format_RGB32};
    mvk::qt::ViewTransform whole;
    double spacing = 0;  // of the pattern's lines, drawing units

    explicit HatchedDrawing(bool sections) {
        doc = newDrawing();
        AcDbDatabase& db = *doc->database();
        AcDbBlockTableRecord* ms = modelSpace(db, AcDb::kForWrite);
        auto circle = [](double x, double y, double r) {
            AcDbHatch::Edge e;
            e.kind = AcDbHatch::Edge::kArc;
            e.center = {x, y};
            e.radius = r;
            e.startAngle = 0;
            e.endAngle = 2 * M_PI;
            return std::vector<AcDbHatch::Edge>{e};
        };
        auto rectangle = [](double x, double y, double w, double h) {
            const AcGePoint2d corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            std::vector<AcDbHatch::Edge> edges(4);
            for (int k = 0; k < 4; ++k) {
                edges[k].start = corners[k];
                edges[k].end = corners[(k + 1) % 4];
            }
            return edges;
        };
        const int count = sections ? 1000 : 10000;
        for (int i = 0; i < count; ++i) {
            auto* hatch = new AcDbHatch();
            if (sections) {
                hatch->setPattern(AcDbHatch::kPreDefined, "ANSI37");
                hatch->setPatternScale(0.1);
                hatch->appendLoopEdges(AcDbHatch::kExternal,
                                       rectangle(50.0 * (i % 40), 50.0 * (i / 40), 40, 16));
            } else {
                const double x = 10.0 * (i % 100), y = 10.0 * (i / 100);
                hatch->setPattern(AcDbHatch::kPreDefined, "ANSI31");
                hatch->setPatternScale(0.5);
                hatch->appendLoopEdges(AcDbHatch::kExternal, circle(x, y, 4));
                hatch->appendLoopEdges(AcDbHatch::kDefault, circle(x, y, 2));
            }
            hatch->evaluateHatch();
            hatch->setColorIndex(static_cast<unsigned short>(1 + i % 7));
            AcDbObjectId id;
            ms->appendAcDbEntity(id, hatch);
            hatch->close();
        }
        ms->close();
        spacing = sections ? 0.3175 : 1.5875;
        pic = mvk::picture::drawingPicture(db, mvk::gi::kBlackBackground);
        whole = mvk::qt::ViewTransform::fit(pic, image.width(), image.height());
    }
};

HatchedDrawing& hatchedDrawing(bool rings) {
    static std::map<bool, std::unique_ptr<HatchedDrawing>> drawings;
    auto& d = drawings[rings];
    if (!d)
        d = std::make_unique<HatchedDrawing>(!rings);
    return *d;
}

// A frame of a hatched drawing painted anew (its strokes made again): sections (arg 0) or rings
// (1), whole (close 0), where each hatch is its outline, or 32 times closer (1), where the lining
// shows.
void BM_HatchedDrawingFrameAfterRedraw(benchmark::State& state) {
    HatchedDrawing& d = hatchedDrawing(state.range(0) != 0);
    mvk::qt::ViewTransform view = d.whole;
    if (state.range(1) != 0)
        view.zoomAbout(d.image.width() / 2.0, d.image.height() / 2.0, 32.0);
    mvk::qt::FrameRenderer renderer;
    for (auto _ : state) {
        renderer.invalidate();
        QPainter painter(&d.image);
        renderer.render(painter, d.image.size(), d.pic, 1, view, nullptr);
        painter.end();
        benchmark::DoNotOptimize(d.image.constBits());
    }
    state.counters["hatches"] = static_cast<double>(d.pic.items.size());
    state.counters["pixels_between_lines"] = d.spacing * view.scale;
}
// The dense sections or the sparse rings, whole or 32 times closer.
void HatchedDrawingArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rings", "close"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_HatchedDrawingFrameAfterRedraw)->Apply(HatchedDrawingArgs);

// The same drawings opened: the picture read from the drawing (each hatch as its boundary and
// pattern, or before, its lines made) and the first frame painted from it.
void BM_HatchedDrawingOpened(benchmark::State& state) {
    HatchedDrawing& d = hatchedDrawing(state.range(0) != 0);
    mvk::qt::ViewTransform view = d.whole;
    if (state.range(1) != 0)
        view.zoomAbout(d.image.width() / 2.0, d.image.height() / 2.0, 32.0);
    for (auto _ : state) {
        const mvk::picture::Picture pic =
            mvk::picture::drawingPicture(*d.doc->database(), mvk::gi::kBlackBackground);
        mvk::qt::FrameRenderer renderer;
        QPainter painter(&d.image);
        renderer.render(painter, d.image.size(), pic, 1, view, nullptr);
        painter.end();
        benchmark::DoNotOptimize(d.image.constBits());
    }
}
BENCHMARK(BM_HatchedDrawingOpened)->Apply(HatchedDrawingArgs);

void BM_DrawingPicture(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto pic = mvk::picture::drawingPicture(*f.drawing->database(), mvk::gi::kBlackBackground);
        benchmark::DoNotOptimize(pic.items.data());
    }
}
BENCHMARK(BM_DrawingPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    return 0;
}
