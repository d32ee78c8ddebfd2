// A named vector of GEOLIB objects (polylines or surfaces) with an optional
// map from object names to positions. The vector owns its objects and its
// name map.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GEOLIB
{
using NameIdMap = std::map<std::string, std::size_t>;

template <typename T>
class TemplateVec
{
public:
    using Objects = std::vector<std::unique_ptr<T>>;

    TemplateVec(std::string name, Objects objects, std::unique_ptr<NameIdMap> names)
        : name_(std::move(name)), objects_(std::move(objects)), names_(std::move(names))
    {
    }
    virtual ~TemplateVec() = default;

    std::string vecName() const { return name_; }
    std::size_t objectCount() const { return objects_.size(); }
    Objects& getVector() { return objects_; }
    const Objects& getVector() const { return objects_; }
    const NameIdMap* nameMap() const { return names_.get(); }

    // True and the mapped position when the name map holds the name.
    bool FindElementIndexByName(const std::string& name, std::size_t& index) const
    {
        if (!names_) return false;
        auto it = names_->find(name);
        if (it == names_->end()) return false;
        index = it->second;
        return true;
    }
    // The object at the mapped position; null when the name is not mapped.
    T* FindElementByName(const std::string& name) const
    {
        std::size_t index = 0;
        if (!FindElementIndexByName(name, index) || index >= objects_.size()) return nullptr;
        return objects_[index].get();
    }
    // The first name that maps to the object; false when none does.
    bool FindNameOfElement(const T* object, std::string& name) const
    {
        if (!names_) return false;
        for (const auto& [key, index] : *names_)
            if (index < objects_.size() && objects_[index].get() == object)
            {
                name = key;
                return true;
            }
        return false;
    }

private:
    std::string name_;
    Objects objects_;
    std::unique_ptr<NameIdMap> names_;
};
}  // namespace GEOLIB
