/*
 * Translates between enum values and their stored words through one table per enum, in which a
 * word's position is its value. wordAt indexes the table and valueOf searches it through wordAt,
 * so both directions share the same words. The predicates at the end group annotation kinds.
 */
#include "document/DocumentEnums.h"

#include <array>

namespace orvanthelix {
namespace {

template <std::size_t N>
QString wordAt(const std::array<const char*, N>& words, int value)
{
    // Checked while still signed: a negative value cast to size_t would become a huge index.
    if (value < 0 || value >= static_cast<int>(N))
        return {};
    return QString::fromLatin1(words[static_cast<std::size_t>(value)]);
}

// The first match wins, so the words of one table must differ. An empty name gives nullopt, as no
// word is empty.
template <std::size_t N>
std::optional<int> valueOf(const std::array<const char*, N>& words, const QString& name)
{
    for (int value = 0; value < static_cast<int>(N); ++value) {
        if (wordAt(words, value) == name)
            return value;
    }
    return std::nullopt;
}

// The order must follow AnnotationKind: "step" is the ninth word, at index 8, the value of
// AnnotationStep. Moving a word would make files that hold it read as another kind.
constexpr std::array<const char*, annotationKindCount> kindWords{
    "arrow", "line", "rectangle", "ellipse", "text", "highlight", "redaction",
    "pixelate", "step", "blur", "blur-smooth", "image", "spotlight", "dimension"};
constexpr std::array<const char*, 4> arrowHeadWords{"classic", "open", "stealth", "block"};
constexpr std::array<const char*, 4> shapeWords{"automatic", "outline", "outline-and-fill", "fill"};
constexpr std::array<const char*, 3> stepWords{"outlined", "flat", "raised"};
constexpr std::array<const char*, 4> backgroundWords{"solid", "gradient", "image", "blurred"};

} // namespace

QString annotationKindName(int kind) { return wordAt(kindWords, kind); }
std::optional<int> annotationKindFromName(const QString& name) { return valueOf(kindWords, name); }
QString arrowHeadStyleName(int style) { return wordAt(arrowHeadWords, style); }
std::optional<int> arrowHeadStyleFromName(const QString& name) { return valueOf(arrowHeadWords, name); }
QString shapeAppearanceName(int appearance) { return wordAt(shapeWords, appearance); }
std::optional<int> shapeAppearanceFromName(const QString& name) { return valueOf(shapeWords, name); }
QString stepAppearanceName(int appearance) { return wordAt(stepWords, appearance); }
std::optional<int> stepAppearanceFromName(const QString& name) { return valueOf(stepWords, name); }
QString backgroundKindName(int kind) { return wordAt(backgroundWords, kind); }
std::optional<int> backgroundKindFromName(const QString& name) { return valueOf(backgroundWords, name); }

bool isImageFilterKind(int kind)
{
    return kind == AnnotationPixelate || kind == AnnotationBlur || kind == AnnotationBlurSmooth;
}

// Takes in the filters through isImageFilterKind, so a kind added there counts here too.
bool isAreaEffectKind(int kind)
{
    return kind == AnnotationRedaction || isImageFilterKind(kind);
}

bool isShapeKind(int kind)
{
    return kind == AnnotationRectangle || kind == AnnotationEllipse;
}

} // namespace orvanthelix
