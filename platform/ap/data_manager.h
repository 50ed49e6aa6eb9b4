// Per-document data: one record of the caller's type for each open document, made on first use
// and dropped when its document is closed.
#pragma once

#include <map>

#include "platform/ap/documents.h"

template <class T>
class AcApDataManager : public AcApDocManagerReactor {
public:
    AcApDataManager() { acDocManager->addReactor(this); }
    ~AcApDataManager() override { acDocManager->removeReactor(this); }
    AcApDataManager(const AcApDataManager&) = delete;
    AcApDataManager& operator=(const AcApDataManager&) = delete;

    T& docData() { return docData(acDocManager->curDocument()); }
    T& docData(AcApDocument* document) { return data_[document]; }
    bool hasData(AcApDocument* document) const { return data_.count(document) != 0; }

    void documentToBeDestroyed(AcApDocument* document) override { data_.erase(document); }

private:
    std::map<AcApDocument*, T> data_;
};
