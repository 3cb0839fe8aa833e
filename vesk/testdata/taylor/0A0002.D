From feedsite!news Tue Dec 22 10:00:00 2026
From: news@feedsite.example.org
To: user@example.org
Subject: Hello

A short mail message for the gateway.
