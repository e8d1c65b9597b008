/*
 * Times writing and reading project files and sets the costs beside Qt's own PNG codec and JSON
 * parser on the same content. Two static documents, one heavy in pixels and one in objects, are
 * built on first use and shared. Files to read come from writtenFile, so whichever benchmark needs
 * one first writes it before its timed loop. A further benchmark times how quickly readProject
 * refuses an over-compressed archive. main pairs results by their full names.
 */
#include "support/BenchmarkRatios.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "ProjectFixtures.h"
#include "TestFiles.h"

#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// Created on the first call and shared by later callers; QTemporaryDir deletes the folder with its
// files when the static is destroyed at program exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A 3840 x 2160 screenshot with ten pasted pictures.
const DocumentState& largeDocument()
{
    // The lambda runs once, on the first call; later calls return a reference to the same
    // document, so it is not drawn again.
    static const DocumentState state = [] {
        DocumentState document = test::plainDocument(QSize(3840, 2160));
        for (int index = 0; index < 10; ++index) {
            Annotation image;
            image.id = QStringLiteral("image-%1").arg(index);
            image.kind = AnnotationImage;
            image.image = test::patternImage(QSize(480, 320), index);
            // Same size as the pasted picture. The last one ends at 2800 + 480 = 3280 across and
            // 1550 + 320 = 1870 down, inside the base image.
            image.bounds = QRectF(100 + 300 * index, 200 + 150 * index, 480, 320);
            document.annotations.append(image);
        }
        return document;
    }();
    return state;
}

// 10,000 objects of the common kinds on a small picture.
const DocumentState& manyObjectsDocument()
{
    static const DocumentState state = [] {
        DocumentState document = test::plainDocument(QSize(640, 480));
        for (int index = 0; index < 10'000; ++index) {
            Annotation object;
            object.id = QStringLiteral("object-%1").arg(index);
            object.kind = index % 4 == 0 ? AnnotationArrow : index % 4 == 1 ? AnnotationText
                : index % 4 == 2 ? AnnotationRectangle : AnnotationStep;
            // Wrapping keeps the objects on the picture: the furthest right edge is 599 + 30.5 =
            // 629.5 of 640, the lowest 439 + 20.25 = 459.25 of 480.
            object.bounds = QRectF(index % 600, index % 440, 30.5, 20.25);
            if (object.kind == AnnotationArrow)
                object.points = {QPointF(index % 600, 10), QPointF(30, index % 440)};
            if (object.kind == AnnotationText)
                object.text = QStringLiteral("Beschriftung %1").arg(index);
            // Runs from 1 to 999 and starts over: index 998 gives 999, index 999 gives 1.
            object.sequenceValue = index % 999 + 1;
            document.annotations.append(object);
        }
        return document;
    }();
    return state;
}

QList<QImage> imagesOf(const DocumentState& state)
{
    QList<QImage> images{state.baseImage};
    for (const Annotation& object : state.annotations) {
        if (!object.image.isNull())
            images.append(object.image);
    }
    return images;
}

// The name alone decides whether a file is reused, so one name must stand for one document. An
// empty string means the write failed.
QString writtenFile(const QString& name, const DocumentState& state)
{
    const QString path = folder().filePath(name);
    if (!QFileInfo::exists(path) && !writeProject(path, state))
        return {};
    return path;
}

void BM_writeProject(benchmark::State& run, const DocumentState& state)
{
    // A name of its own, so rewriting does not touch the files that writtenFile hands to the
    // readers.
    const QString path = folder().filePath(QStringLiteral("write.orvanthelix"));
    for (auto _ : run) {
        if (!writeProject(path, state))
            run.SkipWithError("write failed");
    }
}

void BM_readProject(benchmark::State& run, const DocumentState& state, const QString& name)
{
    const QString path = writtenFile(name, state);
    for (auto _ : run) {
        const std::optional<DocumentState> read = readProject(path);
        if (!read)
            run.SkipWithError("read failed");
        benchmark::DoNotOptimize(read->baseImage.constBits());
    }
}

// The baselines: the same pictures encoded and decoded by Qt's PNG codec alone.
void BM_encodePngsWithQt(benchmark::State& run)
{
    const QList<QImage> images = imagesOf(largeDocument());
    for (auto _ : run) {
        for (const QImage& image : images) {
            const QByteArray png = test::encodedImage(image);
            if (png.isEmpty())
                run.SkipWithError("encode failed");
            benchmark::DoNotOptimize(png.constData());
        }
    }
}

void BM_decodePngsWithQt(benchmark::State& run)
{
    QList<QByteArray> pngs;
    for (const test::ZipMember& member : test::zipMembers(test::readFile(writtenFile(QStringLiteral("large.orvanthelix"), largeDocument())))) {
        if (member.name.endsWith(QLatin1String(".png")))
            pngs.append(member.bytes);
    }
    // The base image plus ten pasted pictures. With another count the baseline would not cover the
    // same pixels, and an error set here ends the run before its first iteration.
    if (pngs.size() != 11)
        run.SkipWithError("members missing");
    for (auto _ : run) {
        for (const QByteArray& png : pngs) {
            QImage image;
            if (!image.loadFromData(png, "PNG"))
                run.SkipWithError("decode failed");
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

// The baseline of the 10,000-object document: Qt parsing its JSON alone.
void BM_parseJsonWithQt(benchmark::State& run)
{
    const QByteArray json = test::zipMember(
        test::readFile(writtenFile(QStringLiteral("objects.orvanthelix"), manyObjectsDocument())), QStringLiteral("document.json"));
    for (auto _ : run) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // A failed parse gives a null document, whose missing array has size 0, so this check
        // covers both bad JSON and lost objects.
        if (document.object().value(QStringLiteral("annotations")).toArray().size() != 10'000)
            run.SkipWithError("parse failed");
    }
    run.counters["json bytes"] = double(json.size());
}

// A 10 KiB project whose preview would unpack to 4 MiB.
void BM_refuseRatioBomb(benchmark::State& run)
{
    QList<test::ZipMember> members = test::zipMembers(test::readFile(writtenFile(QStringLiteral("plain.orvanthelix"), test::plainDocument())));
    // 4 << 20 is 4,194,304 zero bytes, over 400 times the 10,240 bytes allowed below for the whole
    // file.
    members.append({QStringLiteral("preview.png"), QByteArray(4 << 20, '\0')});
    const QByteArray bomb = test::zipBytes(members, "zip:compression=deflate");
    const QString path = folder().filePath(QStringLiteral("bomb.orvanthelix"));
    if (bomb.size() > 10 * 1024 || !test::writeFile(path, bomb))
        run.SkipWithError("no bomb");
    for (auto _ : run) {
        // Success is the failure here: the loop times a call that must return no document.
        if (readProject(path))
            run.SkipWithError("bomb read");
    }
    run.counters["file bytes"] = double(bomb.size());
}

// BENCHMARK_CAPTURE evaluates its arguments when the benchmark runs, not at registration, so the
// document is built after main has started and before the timed loop.
BENCHMARK_CAPTURE(BM_writeProject, large, largeDocument())->Name("BM_writeProject/3840x2160+10images")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_encodePngsWithQt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_readProject, large, largeDocument(), QStringLiteral("large.orvanthelix"))
    ->Name("BM_readProject/3840x2160+10images")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_decodePngsWithQt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_writeProject, objects, manyObjectsDocument())->Name("BM_writeProject/10000objects")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_readProject, objects, manyObjectsDocument(), QStringLiteral("objects.orvanthelix"))
    ->Name("BM_readProject/10000objects")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_parseJsonWithQt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_refuseRatioBomb)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Name() replaces the generated name and UseRealTime() appends /real_time, so a renamed
    // registration must be changed here too.
    return orvanthelix::bench::runWithRatios(argc, argv, {
        {"writeProject 3840x2160 + 10 images / Qt PNG encoding (goal <= 1.15)",
            "BM_writeProject/3840x2160+10images/real_time", "BM_encodePngsWithQt/real_time"},
        {"readProject 3840x2160 + 10 images / Qt PNG decoding (goal <= 1.15)",
            "BM_readProject/3840x2160+10images/real_time", "BM_decodePngsWithQt/real_time"},
        {"readProject 10,000 objects / Qt parsing its JSON alone",
            "BM_readProject/10000objects/real_time", "BM_parseJsonWithQt/real_time"},
    });
}
