/*
 * Moves drawing settings between a DrawRequest value and the ZTKazGlobal fields the generators
 * read. CurrentDrawRequest takes a snapshot, and ApplyDrawRequest writes one back, putting the
 * bores into the record itself.
 */
#include "catalogue/draw_request.h"

#include "catalogue/kaz_global.h"

std::string DrawRequest::specCode() const {
    // Uses the request's bores, not the record's, so the code shows the chosen bores before the
    // request is applied.
    return record ? FormatSpecCode(record->typeCode, record->hubStyle, record->outerDiameter, boreLeft,
                                   boreRight)
                  : std::string();
}

DrawRequest CurrentDrawRequest(const ZTKazGlobal& global) {
    DrawRequest request;
    request.record = global.currentSeries;
    // Without a current record, both bores stay 0.
    if (request.record) {
        request.boreLeft = request.record->boreLeft;
        request.boreRight = request.record->boreRight;
    }
    request.view = global.viewSelection;
    request.options = global.options;
    request.angle = global.drawAngle;
    request.baseAtRight = global.baseAtRight;
    return request;
}

void ApplyDrawRequest(ZTKazGlobal& global, const DrawRequest& request) {
    global.currentSeries = request.record;
    // The record is shared, so its new bores are seen by everything that holds it. With a null
    // record, the request's bores are dropped.
    if (request.record) {
        request.record->boreLeft = request.boreLeft;
        request.record->boreRight = request.boreRight;
    }
    global.viewSelection = request.view;
    global.options = request.options;
    global.drawAngle = request.angle;
    global.baseAtRight = request.baseAtRight;
}
