#pragma once

// A mutator for readers of strict JSON: most of the time the input is read as
// JSON, one value in it is changed (a number, a string, a truth value, a
// member dropped or repeated) and it is written back, so that mutations get
// past the parser to the checks behind it; otherwise, or when the input is
// not JSON, libFuzzer's own byte mutations.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace orvanthelix::fuzz {

inline QJsonValue mutatedValue(const QJsonValue& value, std::minstd_rand& random, int depth = 0);

inline QJsonValue mutatedLeaf(const QJsonValue& value, std::minstd_rand& random)
{
    static const QJsonValue kSpecial[] = {QJsonValue(), QJsonValue(0), QJsonValue(-1), QJsonValue(1e300),
        QJsonValue(2147483648.0), QJsonValue(0.5), QJsonValue(QString()), QJsonValue(QString(QChar(char16_t(0))) + QChar(char16_t(0xDC80))),
        QJsonValue(true), QJsonValue(false), QJsonValue(QJsonArray()), QJsonValue(QJsonObject())};
    switch (random() % 4) {
    case 0:
        return kSpecial[random() % (sizeof kSpecial / sizeof kSpecial[0])];
    case 1:
        if (value.isDouble())
            return value.toDouble() * double(int(random() % 5) - 2) + double(int(random() % 3) - 1);
        break;
    case 2:
        if (value.isString())
            return value.toString().repeated(int(random() % 3)) + QChar(char16_t(random() % 0x10000));
        break;
    default:
        break;
    }
    return value.isBool() ? QJsonValue(!value.toBool()) : kSpecial[random() % (sizeof kSpecial / sizeof kSpecial[0])];
}

inline QJsonValue mutatedValue(const QJsonValue& value, std::minstd_rand& random, int depth)
{
    if (value.isObject() && depth < 16) {
        QJsonObject object = value.toObject();
        if (object.isEmpty())
            return mutatedLeaf(value, random);
        const QStringList keys = object.keys();
        const QString key = keys.at(qsizetype(random() % unsigned(keys.size())));
        if (random() % 8 == 0)
            object.remove(key);
        else
            object.insert(key, mutatedValue(object.value(key), random, depth + 1));
        return object;
    }
    if (value.isArray() && depth < 16) {
        QJsonArray array = value.toArray();
        if (array.isEmpty())
            return mutatedLeaf(value, random);
        const qsizetype at = qsizetype(random() % unsigned(array.size()));
        switch (random() % 8) {
        case 0:
            array.removeAt(at);
            break;
        case 1:
            array.append(array.at(at));
            break;
        default:
            array.replace(at, mutatedValue(array.at(at), random, depth + 1));
        }
        return array;
    }
    return mutatedLeaf(value, random);
}

// The body of LLVMFuzzerCustomMutator for a JSON reader.
inline size_t mutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return LLVMFuzzerMutate(data, size, maxSize);
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const QJsonValue mutated = mutatedValue(root, random);
    QByteArray bytes = mutated.isObject() ? QJsonDocument(mutated.toObject()).toJson(QJsonDocument::Compact)
        : mutated.isArray()               ? QJsonDocument(mutated.toArray()).toJson(QJsonDocument::Compact)
                                          : QByteArray("null");
    if (size > 0 && data[size - 1] == '\n')
        bytes += '\n'; // line-based readers keep their line end
    if (size_t(bytes.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return size_t(bytes.size());
}

} // namespace orvanthelix::fuzz
