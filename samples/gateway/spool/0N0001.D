Path: feedsite!not-for-mail
From: ada@feedsite.example (Ada)
Newsgroups: fido.sample
Subject: Welcome to the sample gateway
Message-ID: <0001@feedsite.example>
Date: Mon, 21 Dec 2026 09:00:00 GMT

This article waits in the inbound spool of the sample gateway.
