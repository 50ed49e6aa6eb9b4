/*
 * Starts one configurator server and tears it down in a fixed order. start fills a fresh
 * ZTKazGlobal from the shipped settings, the fastener tables and the catalogue file. It then
 * points g_pKazGlobal at that state and builds the catalogue view, the drawing service and the
 * request handler on it. The destructor stops them before the state goes away.
 */
#include "web/configurator.h"

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "catalogue/settings_file.h"
#include "web/catalogue_view.h"

namespace mvk::web {

// The view, the drawing service and the handler are built from references into these members, so
// global must outlive them.
struct Configurator::Parts {
    ZTKazGlobal global;
    std::vector<std::string> refused;
    std::unique_ptr<CatalogueView> view;
    std::unique_ptr<DrawingService> drawings;
    std::unique_ptr<RequestHandler> handler;
};

Configurator::Configurator() : parts_(std::make_unique<Parts>()) {}

Configurator::~Configurator() {
    // The drawing thread ends before the state it draws with; the settings are not written back.
    parts_->handler.reset();
    parts_->drawings.reset();
    // The pointer is cleared only when it names this server's state. A start that failed before
    // setting it reaches here with no handler or service and leaves it alone.
    if (g_pKazGlobal == &parts_->global)
        g_pKazGlobal = nullptr;
}

std::unique_ptr<Configurator> Configurator::start(const std::string& moduleFolder,
                                                  const std::string& cataloguePath, PictureWriters pictures,
                                                  DrawingLimits limits, std::string& error) {
    // Only one server per process, because g_pKazGlobal is a single process-wide pointer.
    if (g_pKazGlobal) {
        error = "the add-in's state is already in use in this process";
        return nullptr;
    }
    std::unique_ptr<Configurator> server(new Configurator());
    Parts& parts = *server->parts_;
    ZTKazGlobal& global = parts.global;
    global.moduleFolder = moduleFolder;
    ReadShippedSettings(global);
    FillFastenerTables(global);
    // An empty cataloguePath means the catalogue of the module folder, found through
    // CataloguePath.
    const std::string path = cataloguePath.empty() ? CataloguePath(moduleFolder) : cataloguePath;
    const CatalogueResult read = ReadCatalogueFile(path, global, global.seriesList);
    if (!read.ok()) {
        error = read.message.empty() ? "can't read the catalogue " + path : read.message;
        return nullptr;
    }
    // The records the reader refused are kept for refusedRecords. A read that succeeded but kept
    // no record still fails.
    parts.refused = read.refused;
    if (global.seriesList.empty()) {
        error = path + ": the catalogue holds no records the drawings can use";
        return nullptr;
    }
    // The pointer is set before the view and the drawing service are made, so both start with it
    // already naming this state.
    g_pKazGlobal = &global;
    parts.view = std::make_unique<CatalogueView>(global);
    parts.drawings = std::make_unique<DrawingService>(global, std::move(pictures), limits);
    parts.handler = std::make_unique<RequestHandler>(*parts.view, parts.drawings.get(),
                                                     DrawingDefaults{global.options, global.drawAngle});
    return server;
}

const RequestHandler& Configurator::handler() const {
    return *parts_->handler;
}

DrawingService& Configurator::drawings() {
    return *parts_->drawings;
}

std::size_t Configurator::recordCount() const {
    return parts_->global.seriesList.size();
}

const std::vector<std::string>& Configurator::refusedRecords() const {
    return parts_->refused;
}

}  // namespace mvk::web
