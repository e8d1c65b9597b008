/*
 * Joins flush and commit into one result, reading the failure's text before cancelWriting can
 * replace it.
 */
#include "document/SaveFileCommit.h"

#include <QSaveFile>

namespace orvanthelix {

bool commitSaveFile(QSaveFile& file, QString* reason)
{
    if (!file.flush()) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace orvanthelix
