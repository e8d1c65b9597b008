// Holds a session lock for the session-folder tests: takes the QLockFile
// named by its argument, says "locked" and keeps it until its standard
// input closes, or ends without a word when the lock is taken already.

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QLockFile lock(QFile::decodeName(argv[1]));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}
