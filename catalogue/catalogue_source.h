// The readable source of the catalogue: one CSV file per coupling type, in the column layout of
// the database tables (ID, SERIES, MODEL, then the values in catalogue order), so that the same
// files can fill the database. Rows go into the catalogue by ascending ID, tables in the order
// HC, JC, DC, OC.
#pragma once

#include <string>

#include "catalogue/kaz_global.h"

// "HC_DATA", "JC_DATA", "DC_DATA", "OC_DATA"; null outside 0..3.
const char* SourceTableName(int typeCode);
// "<table>.csv".
std::string SourceFileName(int typeCode);
// The header row of the type's table.
std::string SourceHeader(int typeCode);
// Type prefix, size and style of a record without the bores: "HC16C".
std::string SeriesModelCode(const LCKazSeries& record);

// Reads the four tables of the folder. Every cell is parsed strictly; a bad cell, a wrong header,
// a MODEL that does not match the row, or a repeated ID fails the whole load with a message
// naming the file, the line and the column. Nothing is appended on failure.
bool LoadCatalogueSource(const std::string& folder, SeriesList& out, std::string& error);

// Writes the four tables into the folder (created when missing), each file whole or not at all.
// Records of one type keep their catalogue order and are numbered from 1.
bool SaveCatalogueSource(const std::string& folder, const SeriesList& records, std::string& error);
