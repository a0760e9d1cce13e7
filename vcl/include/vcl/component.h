// Components own the components they are given as owner and destroy them
// with themselves; programs never delete one. Each has a Name by which the
// form file and the form find it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/events.h"

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index).get(); }
    // The owned component of that name (in any case), or null.
    TComponent* FindComponent(const std::string& name) const;

    std::string Name;

protected:
    // Destroys the owned components now, newest first; for owners whose
    // components must go before their own widget does.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<std::unique_ptr<TComponent>> components_;
};
