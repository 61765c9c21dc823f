#pragma once
// The readers take files by path, so a fuzz input is written into a file first: one private
// folder per process (in /dev/shm when there is one, so that no disk is touched), removed when
// the process ends (unless SORVANE_FUZZ_KEEP is set; a crashed process's folder goes when the
// next target starts). The file's name gives the reader its format by the extension.

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes into the folder's file of that name (replacing what it held) and returns its
// path. Aborts when the file cannot be written: a fuzz run must not go on testing nothing.
std::string WriteFuzzInputFile(const std::string& name, const uint8_t* data, size_t size);

// The private folder the inputs are written into (made at the first call).
std::string FuzzInputFolder();

// For targets that run station code beyond a reader: the settings stores (user profile and
// machine-wide store) move into the private folder and the working folder becomes it, so that
// nothing the code writes lands outside it. Once per process; returns the folder.
std::string EnterFuzzInputFolder();
