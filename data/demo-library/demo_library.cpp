/*
 * Makes the demo reference library: one absorbance file per demo gas and for water, and the setup
 * demo.spi that refers to them. WriteDemoLibrary takes each reference from DemoGasReference on the
 * common axis, writes the files, then builds the setup with MakeDemoClsInput from the region and
 * role tables. File names come from DemoReferenceFileName on both paths, which keeps the setup and
 * the files in step. Measured references are kept for the life of the process in a map guarded by
 * a mutex.
 */
#include "data/demo-library/demo_library.h"

#include "data/demo-library/reference_file_writer.h"
#include "data/demo-library/station_measurement.h"
#include "platform/atomic_file.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/cls_setup/reference_library_path.h"
#include "platform/user_report.h"
#include "processing/spi/signal_processing_information.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace {
struct Region {
    float start, end;
};

// Regions of the demo setup and each gas's roles there ('C' analyte, 'I' interferent).
const Region kRegions[] = {{2050, 2180}, {2190, 2260}, {1240, 1360}, {2980, 3100},
                           {2800, 2970}, {900, 1000},  {1820, 1930}};
// One character per entry of kRegions, in the same order; a new region needs a new character in
// each string.
struct Roles {
    const char* gas;
    const char* roles;
};
const Roles kRoles[] = {
    {"Carbon monoxide", "CI-----"},     {"Nitrous oxide", "IC-----"}, {"Methane", "--CCI--"},
    {"Ammonia", "-----C-"},             {"Ethylene", "-----C-"},      {"Sulfur hexafluoride", "-----C-"},
    {"Hydrogen chloride", "---IC--"},   {"Nitric oxide", "------C"},  {"Water", "--I---I"},
};
} // namespace

CDemoLibraryAxis DemoLibraryAxis()
{
    CDemoLibraryAxis axis;
    axis.resolution = kDemoLaserWaveNumber / 32768.0;
    const double spacing = axis.Spacing();
    // Rounding up here and down below keeps both end points within 700 to 3300, and makes each
    // point a whole multiple of the spacing. With a spacing of 0.5 the indices would run from 1400
    // to 6600, which is 5201 points, both ends counted.
    const long firstIndex = static_cast<long>(std::ceil(700.0 / spacing));
    const long lastIndex = static_cast<long>(std::floor(3300.0 / spacing));
    axis.first = firstIndex * spacing;
    axis.count = static_cast<int>(lastIndex - firstIndex + 1);
    return axis;
}

std::vector<double> DemoGasReference(const CDemoGas& gas, const CDemoLibraryAxis& axis)
{
    // One measurement per gas and axis in a process: the library, the tests and the library
    // sets ask for the same references many times.
    static std::mutex mutex;
    static std::map<std::string, std::vector<double>> measured;
    // The key spells out the name, the band numbers and the axis, so that a gas of the same name
    // with other bands, or the same gas on another axis, is measured anew. A band parameter that
    // changes the measurement must be added here too.
    std::string key = gas.name;
    for (const auto& band : gas.bands)
        key += '|' + std::to_string(band.centre) + ',' + std::to_string(band.rotationalConstant) + ',' +
               std::to_string(band.strength) + ',' + std::to_string(band.halfWidth) + ',' +
               std::to_string(band.qBranch) + ',' + std::to_string(band.highestJ);
    key += '|' + std::to_string(axis.resolution) + ',' + std::to_string(axis.first) + ',' + std::to_string(axis.count);
    // Held during the measurement as well: a second thread asking for the same reference waits and
    // then finds it. The mutex is not recursive, so the measurement must not call back into this
    // function.
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = measured.find(key);
    if (found != measured.end()) return found->second;
    std::vector<double> reference = MeasureDemoGasAbsorbance(gas, kDemoReferenceAmount, axis);
    // An empty result marks a failure and is not kept, so the next call tries again.
    if (!reference.empty()) measured.emplace(key, reference);
    return reference;
}

std::vector<double> DemoGasAbsorbance(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis)
{
    std::vector<double> values = DemoGasReference(gas, axis);
    // Absorbance grows in proportion to the amount, so twice the reference amount doubles each
    // value. The scaling works on a copy and leaves the kept reference alone; an empty reference
    // stays empty.
    for (double& v : values) v *= amount / kDemoReferenceAmount;
    return values;
}

std::string DemoReferenceFileName(const CDemoGas& gas)
{
    std::string name;
    // "Carbon monoxide" becomes "carbon_monoxide.dat".
    for (char c : gas.name) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + ".dat";
}

// The root is put before "RefFile/" as it stands, so it must be empty or end in a slash. False
// means that a gas in kRoles is unknown or that SetSetup refused the tables; the latter's verdict
// is returned unchanged.
bool MakeDemoClsInput(const std::string& referenceRoot, CClsInput& input)
{
    std::vector<CMolSetup> chemicals;
    std::vector<std::string> analyte, interferent;
    for (const auto& entry : kRoles) {
        const CDemoGas* gas = FindDemoGas(entry.gas);
        if (!gas) return false;
        CMolSetup chemical;
        chemical.SetName(gas->name);
        chemical.SetCasNumber(gas->casNumber);
        chemical.SetMolecularMass(gas->molecularMass);
        chemical.SetReferenceFile(referenceRoot + "RefFile/" + DemoReferenceFileName(*gas));
        chemical.SetReferenceCpl(static_cast<float>(kDemoReferenceAmount));
        chemical.SetDetectionLimitFactor(3.0f);
        chemical.SetWarningLevel(50.0f);
        chemical.SetTriggerLevel(100.0f);
        chemical.SetMValue(2);
        chemical.SetNValue(3);
        chemicals.push_back(chemical);
        std::string a, f;
        // Splits the roles into two masks with one digit per region: "CI-----" gives "1000000" for
        // analyte and "0100000" for interferent. Both lists are filled in step with chemicals, so
        // the same index means the same gas.
        for (const char* c = entry.roles; *c; ++c) {
            a += *c == 'C' ? '1' : '0';
            f += *c == 'I' ? '1' : '0';
        }
        analyte.push_back(a);
        interferent.push_back(f);
    }
    std::vector<CSpectralRegion> regions;
    for (const auto& r : kRegions) regions.emplace_back(r.start, r.end);
    return input.SetSetup(std::move(chemicals), std::move(regions), std::move(analyte), std::move(interferent),
                          CClsInput::kDialogStoredValue1, CClsInput::kDialogStoredValue2);
}

bool WriteDemoLibrary(const std::string& folder, std::string& error)
{
    const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (!MakeDirectories(root + "RefFile")) {
        error = "Cannot create " + root + "RefFile";
        return false;
    }
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<const CDemoGas*> gases;
    for (const auto& gas : DemoGases()) gases.push_back(&gas);
    // Water is not taken from DemoGases, yet kRoles names it, so its file must be written as well.
    gases.push_back(&DemoWater());
    for (const CDemoGas* gas : gases) {
        const std::string path = root + "RefFile/" + DemoReferenceFileName(*gas);
        const CReferenceFileInfo info{axis.resolution, axis.first, gas->name + " 100 ppm*m"};
        const std::vector<double> values = DemoGasReference(*gas, axis);
        // Stops at the first failure; files written before it stay, but demo.spi is not written.
        if (values.empty()) {
            error = "Cannot measure the reference of " + gas->name;
            return false;
        }
        if (!WriteReferenceAbsorbanceFile(path, info, values)) {
            error = "Cannot write " + path;
            return false;
        }
    }
    auto input = std::make_unique<CClsInput>();
    // Appended in place: GCC 12 takes `std::string(token) + "/"` for a write past the string
    // (a false -Warray-bounds, once the unit is compiled over the shared precompiled header).
    std::string libraryRoot(kReferenceLibraryRootToken);
    // The setup's paths are built on the token instead of the output folder; the slash is needed
    // because MakeDemoClsInput adds none.
    libraryRoot += '/';
    if (!MakeDemoClsInput(libraryRoot, *input)) {
        error = "The demo setup is inconsistent";
        return false;
    }
    CSignalProcessingInformation spi;
    CCLSAlgorithm* cls = spi.GetClsAlgorithm();
    // The algorithm takes over the setup here, and input is null from now on.
    cls->SetSetup(std::move(input));
    cls->SetSelected(true);
    CUserReport report;
    const bool written = spi.WriteToFile(root + "demo.spi", report);
    // Shown before the result is tested, so that messages appear after a failed write too.
    ShowUserReport(report);
    if (!written) {
        error = "Cannot write " + root + "demo.spi";
        return false;
    }
    return true;
}
