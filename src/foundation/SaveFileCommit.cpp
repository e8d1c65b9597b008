/*
 * Flushes a save file and commits it only if that succeeded.
 */
#include "foundation/SaveFileCommit.h"

#include "foundation/ErrorText.h"

#include <QSaveFile>

namespace orvanthelix {

bool commitSaveFile(QSaveFile& file, QString* reason)
{
    if (!file.flush()) {
        // Read before cancelWriting(), which puts its own text in errorString().
        fail(reason, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(reason, file.errorString());
    return true;
}

} // namespace orvanthelix
