// Made by data/library-sets (make_library_sets --texts); do not edit by hand.
// The built-in chemical sets of the spectral library search, one setup-file text each.

#include "analysis/library-search/built_in_chemical_sets.h"

const std::vector<std::string>& BuiltInChemicalSetTexts()
{
    static const std::vector<std::string> texts{
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
4

Ammonia
7664-41-7
17.03
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/ammonia.spc
100.00 6.00
100.00 500.00 1 1

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

769.08 1150.80

1
0
0
0

0
0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

2052.84 2237.55

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Dichloromethane
75-09-2
84.93
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/dichloromethane.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

1951.00 2050.00

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Formaldehyde
50-00-0
30.03
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/formaldehyde.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

2266.40 2374.80

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
4

Hydrogen Chloride
7647-01-0
36.46
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/hydrogen_chloride.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

3

2695.98 3096.70
1167.96 1454.92
2881.26 3168.22

100
011
000
000

001
100
000
100

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
5

Nitric Oxide
10102-43-9
30.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/nitric_oxide.spc
100.00 6.00
100.00 500.00 1 1

Nitrous Oxide
10024-97-2
44.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/nitrous_oxide.spc
100.00 6.00
100.00 500.00 1 1

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

2

1789.00 1966.40
2179.02 2269.34

10
01
00
00
00

00
00
01
00
00

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
4

Sulfur Dioxide
7446-09-5
64.07
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/sulfur_dioxide.spc
100.00 6.00
100.00 500.00 1 1

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

2371.00 2470.00

1
0
0
0

0
0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Sulfur Hexafluoride
2551-62-4
146.06
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/sulfur_hexafluoride.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

927.74 968.24

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Hexafluoroethane (freon 116)
76-16-4
138.02
<ReferenceLibraryRoot>/reffile/halfwave/Morvelref/hexafluoroethane_freon_116.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Morvelref/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Morvelref/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

2472.00 2548.60

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
5

Benzene
71-43-2
78.11
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/benzene.spc
100.00 6.00
100.00 500.00 1 1

Carbon Monoxide
630-08-0
28.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/carbon_monoxide.spc
100.00 6.00
100.00 500.00 1 1

Nitrous Oxide
10024-97-2
44.01
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/nitrous_oxide.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

3171.00 3270.00

1
0
0
0
0

0
0
0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
        R"set(Script(Version_2.0)
[GENERAL_PARAMETERS]
1
0
[WATER_LINE_ALIGNMENT_PARAMETERS]
1
[CLS_SETUP_PARAMETERS]
3

Ethylene
74-85-1
28.05
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/ethylene.spc
100.00 6.00
100.00 500.00 1 1

Methane
74-82-8
16.04
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/methane.spc
81.00 6.00
100.00 500.00 1 1

Water
7732-18-5
18.02
<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/water.spc
100.00 6.00
50000000.00 100000000.00 1 1

1

885.30 1015.30

1
0
0

0
0
0

296
760
[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]
100
101
0
)set",
    };
    return texts;
}
