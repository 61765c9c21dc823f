#pragma once
// What a view and its frame need of the document they show: its title and path, its view count
// and the closing notice, and the files the printed file block names. The documents implement
// this; a view without a document draws no file block and its frame has no document title.

#include <optional>
#include <string>

// One file line of the printed file block.
struct CPrintedFile {
    std::string path;
    // The spectrum's time as printed ("%m/%d/%y %H:%M:%S" in its zone); empty without a spectrum.
    std::string timeText;
};

class IViewDocument {
public:
    virtual ~IViewDocument() = default;

    virtual std::string GetTitle() const = 0;
    virtual std::string GetPathName() const = 0;
    // The number of the document's views, the hidden event view included.
    virtual int GetViewCount() const = 0;
    // A frame of the document is about to close on the user's request; the last one of a
    // document asks the document's close questions first. False keeps the frame.
    virtual bool MayCloseFrame() { return true; }
    // A frame of the document showing this view name has just been closed.
    virtual void OnFrameClosed(const std::string& viewName) {}

    // Data documents: the processing-source and background files and the current frame.
    // Other documents have neither file.
    virtual std::optional<CPrintedFile> GetSourceFile() const { return std::nullopt; }
    virtual std::optional<CPrintedFile> GetBackgroundFile() const { return std::nullopt; }
    virtual int GetCurrentFrame() const { return 0; }
};
