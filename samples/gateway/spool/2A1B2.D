From ada Mon Dec 21 09:05:00 2026 remote from feedsite
From: ada@feedsite.example
To: sysop@oursite.example
Subject: Link test

Hello from the feed.
