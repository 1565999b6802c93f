/*
 * Walks an object's member names by index. Each iterator holds the object, a position and a share
 * of the document, and the begin and end that keyPosition builds differ only in position.
 * Positions stop at the member count, so stepping or reading past the end does nothing and gives
 * an empty name.
 */
#include "JsonContainerImplRapidJson.h"

#include <utility>

namespace utils::json {

namespace {

bool atMember(const ImplDetailsKeyIterator& position) {
    return position.m_object != nullptr && position.m_position < position.m_object->MemberCount();
}

} // namespace

JsonContainer::KeyIterator::KeyIterator(std::shared_ptr<ImplDetailsKeyIterator> details)
    : m_ImplDetails(std::move(details)) {}

// A copy gets its own position, so advancing one never moves the other.
JsonContainer::KeyIterator::KeyIterator(const KeyIterator& other)
    : m_ImplDetails(std::make_shared<ImplDetailsKeyIterator>(*other.m_ImplDetails)) {}

JsonContainer::KeyIterator& JsonContainer::KeyIterator::operator=(const KeyIterator& other) {
    if (this != &other) {
        m_ImplDetails = std::make_shared<ImplDetailsKeyIterator>(*other.m_ImplDetails);
    }
    return *this;
}

JsonContainer::KeyIterator::~KeyIterator() = default;

bool JsonContainer::KeyIterator::operator!=(const KeyIterator& other) const {
    return m_ImplDetails->m_object != other.m_ImplDetails->m_object ||
           m_ImplDetails->m_position != other.m_ImplDetails->m_position;
}

JsonContainer::KeyIterator& JsonContainer::KeyIterator::operator++() {
    if (atMember(*m_ImplDetails)) {
        ++m_ImplDetails->m_position;
    }
    return *this;
}

std::string JsonContainer::KeyIterator::operator*() const {
    if (!atMember(*m_ImplDetails)) {
        return {};
    }
    const auto member = m_ImplDetails->m_object->MemberBegin() + m_ImplDetails->m_position;
    // The name is read up to its first NUL.
    return member->name.GetString();
}

} // namespace utils::json
