#pragma once
// Results of the modal dialogs and the file dialog flags the program passes around.

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
constexpr unsigned OFN_HIDEREADONLY = 0x4;
constexpr unsigned OFN_ALLOWMULTISELECT = 0x200;
constexpr unsigned OFN_EXTENSIONDIFFERENT = 0x400;
constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
