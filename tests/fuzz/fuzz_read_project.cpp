// Feeds arbitrary files to readProject. The custom mutator also rewrites the
// members of inputs that are ZIP archives and packs them again, so that
// mutated JSON and PNG members get past the container's CRC checks.

#include "ProjectFixtures.h"

#include "document/ProjectReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace orvanthelix;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

QString& inputPath()
{
    static QString path;
    return path;
}

size_t mutateMember(test::ZipMember& member, std::minstd_rand& random)
{
    const size_t size = size_t(member.bytes.size());
    const size_t capacity = size + 64 + size_t(random() % 256);
    member.bytes.resize(qsizetype(capacity));
    const size_t mutated = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(member.bytes.data()), size, capacity);
    member.bytes.resize(qsizetype(mutated));
    return mutated;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(256);
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    inputPath() = dir.filePath(QStringLiteral("input.orvanthelix"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    QString error;
    const std::optional<DocumentState> state = readProject(inputPath(), &error);
    // Exactly one of a document and a message.
    if (state.has_value() == !error.isEmpty())
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    QList<test::ZipMember> members =
        test::zipMembers(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (members.isEmpty())
        return LLVMFuzzerMutate(data, size, maxSize);

    const unsigned choice = random() % 10;
    if (choice < 6) {
        // Mostly the JSON, where most of the checks are.
        for (test::ZipMember& member : members) {
            if (member.name == QLatin1String("document.json"))
                mutateMember(member, random);
        }
    } else if (choice < 9) {
        mutateMember(members[qsizetype(random() % unsigned(members.size()))], random);
    } else {
        // Another member list: one member dropped or repeated.
        const qsizetype index = qsizetype(random() % unsigned(members.size()));
        if (random() % 2)
            members.removeAt(index);
        else
            members.append(members.at(index));
    }
    const QByteArray zip = test::zipBytes(members, random() % 4 ? "zip:compression=store" : "zip:compression=deflate");
    if (zip.isEmpty() || size_t(zip.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, zip.constData(), size_t(zip.size()));
    return size_t(zip.size());
}
