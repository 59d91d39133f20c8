#pragma once

namespace pelk {

// The interface size the user chose (1.0, 1.15 or 1.3). Every length a view
// lays out and every font size is a base value times `factor`, read when the
// view lays itself out; the settings write it at start and on each change,
// on the main thread only.
struct UIScale {
    static inline double factor = 1.0;

    static double scaled(double base) { return base * factor; }
};

} // namespace pelk
