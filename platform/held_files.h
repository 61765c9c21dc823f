#pragma once
// The files the station reads or keeps open while it runs: the running macro, the status log,
// the settings stores, each open document's source, background, setup, references and weights.
// Each is held where it is opened (a CHeldFile, as long as it stays open) and let go when it is
// closed. No output of the station is written over a held file: the output check
// (CheckOutputPath, core/util/output_path_check.h) compares every output with this list.
//
// One list for the process, as the status log is one: the files are opened in every layer (the
// status log and the settings stores below everything else, the macro in its scanner, the
// documents' inputs in app/) and every output is checked in the layer that writes it.
//
//     CHeldFile held("running macro", path);   // held until `held` goes or Release()

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CHeldFiles {
public:
    struct SFile {
        std::string label;  // the words that name it in a message ("running macro")
        std::string path;   // absolute, as it was when held
    };

    // Holds the file until Release(id); a relative path is taken against the current folder.
    // An empty path holds nothing (0).
    uint64_t Hold(const std::string& label, const std::string& path);
    void Release(uint64_t id);
    // Every file held now, in the order they were held.
    std::vector<SFile> Files() const;

private:
    mutable std::mutex m_mutex;
    uint64_t m_next = 1;
    std::map<uint64_t, SFile> m_files;
};

// The station's list.
CHeldFiles& HeldFiles();

// One held file, let go when the object goes (or at Release). Movable, not copyable.
class CHeldFile {
public:
    CHeldFile() = default;
    CHeldFile(const std::string& label, const std::string& path);
    ~CHeldFile() { Release(); }
    CHeldFile(CHeldFile&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    CHeldFile& operator=(CHeldFile&& other) noexcept;
    CHeldFile(const CHeldFile&) = delete;
    CHeldFile& operator=(const CHeldFile&) = delete;

    void Release();
    bool IsHeld() const { return m_id != 0; }

private:
    uint64_t m_id = 0;
};
