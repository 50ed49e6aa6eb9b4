// Metric fastener dimensions the generators draw clamp bolts, counterbores and tapped holes
// from. Each row's first member is its key, the nominal thread diameter (M size).
#pragma once

class ZTKazGlobal;

// Socket-head clamp bolt.
struct tagBOLT {
    double size;
    double pitch;
    double headHeight;
    double headDiameter;
    double headChamfer;
    double bodyDiameter;  // the corners of the hexagon socket lie on this circle
};

// Counterbored hole for the clamp bolt.
struct tagBORING {
    double size;
    double pitch;
    double counterboreDiameter;
    double holeDiameter;
};

// Tapped hole for the set screw.
struct tagTAP {
    double size;
    double pitch;
};

// Appends the six rows of each table, smallest size first.
void FillFastenerTables(ZTKazGlobal& global);
