#include "data/demo-library/demo_library.h"

#include "data/demo-library/reference_file_writer.h"
#include "platform/atomic_file.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/cls_setup/reference_library_path.h"
#include "processing/spi/signal_processing_information.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

// The instrument line shape of triangular apodisation, sinc^2, of unit area.
std::vector<double> LineShape(double resolution, double step, int& half)
{
    half = static_cast<int>(std::ceil(8.0 * resolution / step));
    std::vector<double> k(2 * half + 1);
    double sum = 0.0;
    for (int i = -half; i <= half; ++i) {
        const double u = kPi * i * step / resolution;
        const double v = i == 0 ? 1.0 : std::pow(std::sin(u) / u, 2);
        k[i + half] = v;
        sum += v;
    }
    for (double& v : k) v /= sum;
    return k;
}

struct Region {
    float start, end;
};

// Regions of the demo setup and each gas's roles there ('C' analyte, 'I' interferent).
const Region kRegions[] = {{2050, 2180}, {2190, 2260}, {1240, 1360}, {2980, 3100},
                           {2800, 2970}, {900, 1000},  {1820, 1930}};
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
    const long firstIndex = static_cast<long>(std::ceil(700.0 / spacing));
    const long lastIndex = static_cast<long>(std::floor(3300.0 / spacing));
    axis.first = firstIndex * spacing;
    axis.count = static_cast<int>(lastIndex - firstIndex + 1);
    return axis;
}

std::vector<double> DemoGasAbsorbance(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis)
{
    // Lines on a grid eight times finer, reaching past the axis by the line shape's width.
    const double step = axis.Spacing() / 8.0;
    int half = 0;
    const std::vector<double> shape = LineShape(axis.resolution, step, half);
    const int fineCount = 8 * (axis.count - 1) + 1 + 2 * half;
    const double fineFirst = axis.first - half * step;
    std::vector<double> fine(fineCount, 0.0);
    for (const auto& band : gas.bands) AddLineAbsorbance(BandLines(band), amount, fineFirst, step, fine);
    if (gas.name == DemoWater().name)
        AddLineAbsorbance(DemoWaterLines(), amount / kDemoWaterPpmMetresPerUnit, fineFirst, step, fine);

    std::vector<double> out(axis.count, 0.0);
    for (int i = 0; i < axis.count; ++i) {
        const int centre = 8 * i + half;
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) sum += shape[k + half] * fine[centre + k];
        out[i] = sum;
    }
    return out;
}

std::string DemoReferenceFileName(const CDemoGas& gas)
{
    std::string name;
    for (char c : gas.name) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + ".dat";
}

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
    gases.push_back(&DemoWater());
    for (const CDemoGas* gas : gases) {
        const std::string path = root + "RefFile/" + DemoReferenceFileName(*gas);
        const CReferenceFileInfo info{axis.resolution, axis.first, gas->name + " 100 ppm*m"};
        if (!WriteReferenceAbsorbanceFile(path, info, DemoGasAbsorbance(*gas, kDemoReferenceAmount, axis))) {
            error = "Cannot write " + path;
            return false;
        }
    }
    auto input = std::make_unique<CClsInput>();
    if (!MakeDemoClsInput(std::string(kReferenceLibraryRootToken) + "/", *input)) {
        error = "The demo setup is inconsistent";
        return false;
    }
    CSignalProcessingInformation spi;
    CCLSAlgorithm* cls = spi.GetClsAlgorithm();
    cls->SetSetup(std::move(input));
    cls->SetSelected(true);
    if (!spi.WriteToFile(root + "demo.spi")) {
        error = "Cannot write " + root + "demo.spi";
        return false;
    }
    return true;
}
