// The one source of a target that only makes a precompiled header for the
// targets of its kind to reuse (cmake/PelkTargets.cmake).
