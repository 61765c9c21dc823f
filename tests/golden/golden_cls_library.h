#pragma once
// The demo library written once into a temporary folder of the test program's own, the CLS setups the
// golden cases fit with it, and absorbances made from its reference files.

#include "core/spectra/absorbance.h"
#include "data/demo-library/demo_library.h"
#include "processing/cls/cls_output.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/cls/cls_setup_terms.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CGoldenClsLibrary {
public:
    // The library of the process, written on first use (false: it could not be).
    static const CGoldenClsLibrary* Get()
    {
        static std::unique_ptr<CGoldenClsLibrary> library = [] {
            auto l = std::make_unique<CGoldenClsLibrary>();
            std::string error;
            if (!WriteDemoLibrary(l->m_dir, error)) {
                ADD_FAILURE() << "the demo library cannot be written: " << error;
                l.reset();
            }
            return l;
        }();
        return library.get();
    }

    CGoldenClsLibrary()
    {
        char pattern[] = "/tmp/sorvane-golden-library-XXXXXX";
        m_dir = mkdtemp(pattern) ? pattern : "";
    }
    ~CGoldenClsLibrary()
    {
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    CGoldenClsLibrary(const CGoldenClsLibrary&) = delete;
    CGoldenClsLibrary& operator=(const CGoldenClsLibrary&) = delete;

    std::string Root() const { return m_dir + "/"; }
    std::string ReferenceFile(const std::string& gas) const
    {
        return m_dir + "/RefFile/" + DemoReferenceFileName(*FindDemoGas(gas));
    }
    CClsChemicalTerms Terms(const std::string& gas) const
    {
        return Chemical(gas, static_cast<float>(kDemoReferenceAmount), 3.0f, ReferenceFile(gas));
    }
    // The reference as read back from its file: what the fit's columns are made of.
    std::vector<double> StoredReference(const std::string& gas) const
    {
        CAbsorbance reference;
        if (!reference.ReadFromFile(ReferenceFile(gas))) {
            ADD_FAILURE() << "the reference of " << gas << " does not read";
            return {};
        }
        const CDoubleVector& d = *reference.GetData();
        return std::vector<double>(d.GetValues(), d.GetValues() + d.GetCount());
    }

private:
    // A folder of its own rather than a test's sandbox: it outlives the test that writes it.
    std::string m_dir;
};

// The demo axis as a processing source.
inline CProcessingSourceParameters GoldenClsSource()
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    return SourceAxis(axis.resolution, axis.count, axis.first);
}
