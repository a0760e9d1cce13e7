// Ownership: an owner keeps its components and destroys them, newest first,
// when it goes; a component destroyed on its own leaves its owner's list.
// Names are found without regard to case, as form files name them.
#include "vcl/component.h"

#include <algorithm>

#include "same_text.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_) owner_->components_.emplace_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (!owner_) return;
    auto& siblings = owner_->components_;
    auto self = std::find_if(siblings.begin(), siblings.end(),
                             [this](const auto& entry) { return entry.get() == this; });
    if (self == siblings.end()) return;
    self->release();  // already being destroyed: the owner must not delete it again
    siblings.erase(self);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (const auto& component : components_)
        if (vcl::SameText(component->Name, name)) return component.get();
    return nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        std::unique_ptr<TComponent> last = std::move(components_.back());
        components_.pop_back();
        last->owner_ = nullptr;
        last.reset();
    }
}
