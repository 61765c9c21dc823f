/*
 * Copies a macro's document request field by field into the factory's form; paths, kind and counts
 * pass through unchecked.
 */
#include "app/macro/macro_document_request.h"

CNewDocumentRequest NewDocumentRequestOf(const SNewDocumentRequest& request)
{
    CNewDocumentRequest made;
    made.fileName = request.documentPath;
    made.sourceFile = request.dataPath;
    made.fromFile = request.sourceFlag ? 1 : 0;
    made.creationKind = request.documentKind;
    made.automaticNaming = request.naming.enabled != 0;
    made.changePeriod = request.naming.interval;
    // Any nonzero units value, 1 or 2 alike, selects change by time; only 0 clears it.
    made.changeByTime = request.naming.intervalUnits != 0;
    made.fileLetter = request.naming.fileNameLetter;
    made.automaticFolder = request.naming.dataFolder;
    made.dataToSave = request.dataToSave;
    made.synchronise = request.fileChangeSynchronization;
    made.startTime = request.synchronizationStart;
    // The frame count is copied even when this flag is false.
    made.convertAtFrameRate = request.convertEveryFrames;
    made.framesBetweenConversions = request.convertFrameCount;
    return made;
}
