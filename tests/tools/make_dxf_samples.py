#!/usr/bin/python3
"""Writes drawings with ezdxf, one per DXF version, holding every kind of thing a drawing of
another program may carry: the entities the platform models (lines, lightweight polylines,
circles, arcs, ellipses, texts, hatches, groups) and those it keeps as they are (blocks and
inserts with attributes, dimensions, multiline text, splines, leaders, paper-space layouts and
viewports, extension dictionaries, extended data, unknown objects), with true colours and colour
names, lineweights and texts in the file's code page; three of them again as binary DXF.

Usage: make_dxf_samples.py FOLDER  (prints the paths written, one a line)"""
import os
import sys

import ezdxf

VERSIONS = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]


def populate(doc, version):
    msp = doc.modelspace()
    parts = doc.layers.add("PARTS", color=3, linetype="DASHED")
    parts.lock()  # flags and a lineweight the database does not model, which a save keeps
    if version != "R12":
        parts.dxf.lineweight = 25
    notes = doc.layers.add("Notes Ü", color=5)  # a layer that is off, with a name beyond ASCII
    notes.off()
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "PARTS", "color": 1})
    msp.add_circle((10, 10), 5, dxfattribs={"linetype": "DASHED", "ltscale": 2.0})
    msp.add_arc((20, 20), 8, 30, 300)
    msp.add_text("Größe 16 Ø", dxfattribs={"height": 3.5, "rotation": 15, "layer": "Notes Ü"}).set_placement((5, 60))
    if version == "R12":
        msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], dxfattribs={"layer": "PARTS"})
        block = doc.blocks.new("BOLT")
        block.add_circle((0, 0), 2)
        block.add_attdef("SIZE", (0, -3), dxfattribs={"height": 1.0})
        insert = msp.add_blockref("BOLT", (50, 50))
        insert.add_auto_attribs({"SIZE": "M8"})
        return
    line = msp.add_line((0, 100), (40, 120), dxfattribs={"lineweight": 50, "true_color": 0x3366CC})
    if version >= "R2004":
        line.dxf.color_name = "MORVEK BLUE"  # group code 430: a text among the 32-bit codes
    line.set_xdata("MORVEK_TEST", [(1000, "kept"), (1040, 2.5), (1070, 7)])
    line.new_extension_dict()
    pl = msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (30, 0, 1, 1, 0), (30, 20), (0, 20)], format="xyseb",
                            dxfattribs={"closed": True, "layer": "PARTS"})
    msp.add_ellipse((70, 70), major_axis=(20, 5), ratio=0.4, start_param=0.3, end_param=4.0)
    msp.add_ellipse((90, 20), major_axis=(0, 10), ratio=0.5)
    hatch = msp.add_hatch(color=4)
    hatch.set_pattern_fill("ANSI31", scale=0.5)
    hatch.paths.add_polyline_path([(0, 0), (20, 0), (20, 10), (0, 10)], is_closed=True)
    solid = msp.add_hatch(color=2)
    edges = solid.paths.add_edge_path()
    edges.add_line((40, 0), (60, 0))
    edges.add_arc((60, 10), 10, -90, 90)
    edges.add_line((60, 20), (40, 20))
    edges.add_line((40, 20), (40, 0))
    msp.add_mtext("Multiline\\Ptext", dxfattribs={"char_height": 2.5}).set_location((0, 150))
    msp.add_spline([(0, 0), (10, 20), (30, 10), (50, 30)])
    msp.add_leader([(0, 0), (10, 10), (20, 10)])
    dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(30, 0))
    dim.render()
    block = doc.blocks.new("BOLT")
    block.add_circle((0, 0), 2)
    block.add_attdef("SIZE", (0, -3), dxfattribs={"height": 1.0})
    insert = msp.add_blockref("BOLT", (50, 50))
    insert.add_auto_attribs({"SIZE": "M8"})
    group = doc.groups.new("OUTLINE", description="the outline")
    group.extend([line, pl])
    anonymous = doc.groups.new()
    anonymous.extend([hatch])
    layout = doc.layouts.new("Sheet 1")
    layout.add_viewport(center=(100, 100), size=(150, 100), view_center_point=(50, 50), view_height=120)
    layout.add_line((0, 0), (10, 10))
    xrecord = doc.rootdict.add_xrecord("MORVEK_NOTES")
    xrecord.reset([(1, "a note"), (40, 3.25)])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for version in VERSIONS:
        doc = ezdxf.new(version, setup=True)
        if version not in ("R12",) and version < "R2007":
            doc.header["$DWGCODEPAGE"] = "ANSI_1252"
        populate(doc, version)
        path = os.path.join(folder, f"sample_{version}.dxf")
        doc.saveas(path)
        print(path)
    # Binary DXF of the oldest, a middle and the newest version.
    for version in ("R12", "R2004", "R2018"):
        doc = ezdxf.readfile(os.path.join(folder, f"sample_{version}.dxf"))
        path = os.path.join(folder, f"sample_{version}_binary.dxf")
        doc.saveas(path, fmt="bin")
        print(path)


if __name__ == "__main__":
    main()
