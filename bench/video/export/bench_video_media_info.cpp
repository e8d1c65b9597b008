/*
 * Times reading the media info from one large ffprobe answer against parsing the same bytes as
 * JSON and nothing more. The answer is built in memory, so no process or file takes part. Since
 * both loops read identical bytes, their ratio shows what the checks and the conversion into
 * VideoMediaInfo cost on top of the JSON parser.
 */
#include "support/BenchmarkRatios.h"

#include "video/export/VideoMediaInfo.h"
#include "video/recording/RecordingOptionsComment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace orvanthelix;

namespace {

// The largest answer a file may give: the picture, the webcam and 62 sound
// streams, written as ffprobe writes it (indented, numbers as texts), with
// the recorder's comment.
QByteArray largestAnswer()
{
    // Builds one video stream; the two differ in index, size and handler name. The side data list
    // holds a single empty object.
    const auto video = [](int index, int width, int height, const char* handler) {
        return QJsonObject{{"index", index}, {"codec_type", "video"}, {"width", width}, {"height", height},
            {"r_frame_rate", "30/1"}, {"avg_frame_rate", "30/1"}, {"start_time", "0.000000"},
            {"duration", "600.000000"}, {"tags", QJsonObject{{"handler_name", handler}}},
            {"side_data_list", QJsonArray{QJsonObject()}}};
    };
    QJsonArray streams{video(0, 1920, 1080, "VideoHandler"), video(1, 640, 480, "Orvanthelix Webcam")};
    // Two video streams and 62 sound streams make 64, with the sound at indexes 2 to 63.
    for (int i = 0; i < 62; ++i) {
        // A frame rate of 0/0 is what ffprobe gives for sound. The first sound stream alone
        // carries the system audio name, the other 61 a general one.
        streams.append(QJsonObject{{"index", 2 + i}, {"codec_type", "audio"}, {"r_frame_rate", "0/0"},
            {"avg_frame_rate", "0/0"}, {"start_time", "0.000000"}, {"duration", "600.000000"},
            {"tags", QJsonObject{{"handler_name", i == 0 ? "Orvanthelix System Audio" : "SoundHandler"}}}});
    }
    const QJsonObject options{{"cursor", true}, {"webcam", true}, {"systemAudio", true}, {"microphone", false},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
    const QJsonObject format{
        {"duration", "600.000000"}, {"tags", QJsonObject{{"comment", recordingOptionsComment(options)}}}};
    return QJsonDocument(QJsonObject{{"programs", QJsonArray()}, {"streams", streams}, {"format", format}}).toJson();
}

const QByteArray& answer()
{
    // Built once, so both benchmarks get the same bytes.
    static const QByteArray bytes = largestAnswer();
    return bytes;
}

void BM_parseVideoMediaInfo(benchmark::State& state)
{
    for (auto _ : state) {
        // A new object each time, so nothing from the previous iteration is carried over.
        VideoMediaInfo info;
        // Checks the count and the webcam as well, so an answer that was read in part does not
        // pass as a fast parse.
        if (!parseVideoMediaInfo(answer(), &info, nullptr) || info.audioStreams.size() != 62 || !info.hasWebcam()) {
            state.SkipWithError("the answer was refused");
            return;
        }
        benchmark::DoNotOptimize(info.durationMs);
    }
    // Bytes per iteration times iterations, from which the library reports a throughput.
    state.SetBytesProcessed(qint64(state.iterations()) * answer().size());
}
BENCHMARK(BM_parseVideoMediaInfo)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_parseJsonOnly(benchmark::State& state)
{
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(answer());
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * answer().size());
}
BENCHMARK(BM_parseJsonOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Neither benchmark fixes iterations or repetitions, so real_time is the one suffix in their
    // names.
    return bench::runWithRatios(argc, argv,
        {{"media info of a 64-stream answer / its JSON parse alone", "BM_parseVideoMediaInfo/real_time",
            "BM_parseJsonOnly/real_time"}});
}
