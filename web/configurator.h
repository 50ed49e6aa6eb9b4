// Everything one configurator server holds, started from the add-in's folder: its own global
// state (the shipped settings, the fastener tables, the catalogue), the catalogue view, the
// drawing thread and the request handler. Nothing is written: not the catalogue, not the
// settings. Servers started from the same files answer the same, so any number of them can stand
// behind a load balancer.
#pragma once

#include <memory>
#include <string>

#include "web/drawing_service.h"
#include "web/request_handler.h"

namespace mvk::web {

class Configurator {
public:
    // moduleFolder: the add-in's folder (ending in a separator) with MORVEK.INI and the linetype
    // file; cataloguePath: the catalogue file to serve (empty: MORVEK.DAX of the folder).
    // Null, with why, when the catalogue cannot be read or holds no record the drawings can use.
    static std::unique_ptr<Configurator> start(const std::string& moduleFolder,
                                               const std::string& cataloguePath, PictureWriters pictures,
                                               DrawingLimits limits, std::string& error);
    ~Configurator();
    Configurator(const Configurator&) = delete;
    Configurator& operator=(const Configurator&) = delete;

    const RequestHandler& handler() const;
    DrawingService& drawings();
    std::size_t recordCount() const;
    // What the catalogue reader left out, one line each.
    const std::vector<std::string>& refusedRecords() const;

private:
    Configurator();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace mvk::web
