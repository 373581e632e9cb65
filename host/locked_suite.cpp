#include "host/locked_suite.hpp"

namespace floatmere {

LockedSuite::LockedSuite(const std::string& lockPath, std::shared_ptr<PreferencesDomain> domain,
                         std::function<void()> synchronize)
    : lock_(lockPath), domain_(std::move(domain)), synchronize_(std::move(synchronize)) {
    synchronize_();
}

std::optional<PlistValue> LockedSuite::object(const std::string& key) const { return domain_->object(key); }

void LockedSuite::setObject(const std::string& key, const PlistValue& value) {
    if (!lock_.held()) return;
    domain_->setObject(key, value);
    synchronize_();
}

void LockedSuite::removeObject(const std::string& key) {
    if (!lock_.held()) return;
    domain_->removeObject(key);
    synchronize_();
}

}  // namespace floatmere
