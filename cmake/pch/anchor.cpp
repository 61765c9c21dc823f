// Anchors a precompiled-header target: the header is compiled with this unit's flags.
