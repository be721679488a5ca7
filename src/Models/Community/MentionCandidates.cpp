/*
 * Turns message senders into people who can be mentioned, singly or as a list in which each user
 * appears once.
 */
#include "Models/Community/MentionCandidates.hpp"

#include <unordered_set>

std::optional<MentionCandidate> MentionCandidate::from(const ChatMessage& message) {
    if (!message.sendingUserId) return std::nullopt;
    return MentionCandidate{.userId = *message.sendingUserId,
                            .displayName = message.displayName(),
                            .username = message.senderUsername,
                            .profilePictureThumbnailUrl = message.profilePictureUrl(),
                            .isTutor = message.senderType == "tutor"};
}

std::vector<MentionCandidate> MentionCandidate::recentSenders(const std::vector<ChatMessage>& messages,
                                                              const std::string& excludingUserId, std::int64_t limit) {
    std::vector<MentionCandidate> result;
    std::unordered_set<std::string> taken;
    for (const auto& message : messages) {
        auto candidate = from(message);
        if (!candidate || candidate->userId == excludingUserId) continue;
        // The insert fails for an id already taken, so a sender's earliest message supplies the
        // name and picture: senders A, B, A give A, B.
        if (!taken.insert(candidate->userId).second) continue;
        result.push_back(std::move(*candidate));
        // The size is cast to signed because an unsigned comparison would turn a limit of -1 into
        // a huge number and never stop.
        if (static_cast<std::int64_t>(result.size()) >= limit) break;
    }
    return result;
}
